/*
 * Starts the whole application on an RTG file given on the command line and checks what is left in
 * the window, the document and the home folder. A CTestHome comes first, then the services and a
 * recent-file list in a temporary folder, and InitInstance runs last because it uses them. One
 * test follows a readable file to an open document, the other a missing file to a failed start.
 */
#include "core/ZWT.h"
#include "model/KSX.h"
#include "tests/support/TestEnv.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The application takes ownership; the returned pointer is a borrowed one for reaching the main
// window and is valid while the application keeps these services.
CQtServices* InstallQtServices(CZWTApp& app)
{
    auto services = std::make_unique<CQtServices>();
    CQtServices* raw = services.get();
    app.SetServices(std::move(services));
    return raw;
}
} // namespace

TEST(RTGStartUpUi, AnRTGFileOpensAsAnUntitledModifiedStyleSheet)
{
    CTestHome home;
    QTemporaryDir dir;
    ASSERT_TRUE(CopyTestData("rtg", dir.path()));
    const QString rtg = dir.filePath("job_utf16.rtg");
    CZWTApp app;
    app.SetRecentFileList(CRecentFileList(dir.filePath("recent.ini")));
    CQtServices* services = InstallQtServices(app);
    // The path goes in within quotes, and the title checked below shows it without them.
    app.SetCommandLine({"\"" + rtg + "\""});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(services->MainFrame()->windowTitle(), "ZWT - " + rtg);
    CKSX* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    // The title names the RTG file but the document has no path of its own.
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->m_bModified);
    EXPECT_EQ(doc->m_pTextProcess->GetCount(), 3);
    EXPECT_EQ(doc->m_pFileProcess->m_pOrgDB->m_aOrder.size(), 1u);
    EXPECT_TRUE(QFile::exists(home.FilePath("usr/work/rtg2ksx_tmp.ksx")));
    EXPECT_TRUE(QFile::exists(home.FilePath("usr/log/RTG変換結果.txt")));
    EXPECT_TRUE(app.GetRecentFileList().Entries().isEmpty());
    EXPECT_EQ(app.GetProgress(), nullptr);
    app.ExitInstance();
}

TEST(RTGStartUpUi, AnRTGFileThatCannotBeReadOpensNothing)
{
    CTestHome home;
    QTemporaryDir dir;
    CZWTApp app;
    app.SetRecentFileList(CRecentFileList(dir.filePath("recent.ini")));
    InstallQtServices(app);
    app.SetCommandLine({dir.filePath("job.rtg")});
    // The reader's box names the missing file; it is answered so nothing waits.
    QStringList shown;
    // InitInstance does not return while the box is open, so a timer running inside the box's loop
    // has to answer it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    answer.start(20);
    EXPECT_FALSE(app.InitInstance());
    answer.stop();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(dir.filePath("job.rtg")));
    EXPECT_EQ(app.ExitInstance(), 100);
    EXPECT_FALSE(QFile::exists(home.FilePath("usr/work/rtg2ksx_tmp.ksx")));
}
