#include "core/HeadlessServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An automatic open takes the command line's outputs into the style sheet, and the parameter
// check then sees them.
TEST(AutoRunSettings, OpenedStyleSheetFeedsTheParameterCheck)
{
    QTemporaryDir dir;
    CZWTApp app{dir.path()};
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    CHeadlessServices* shown = services.get();
    app.SetServices(std::move(services));
    const QString job = dir.filePath("job.ksx");
    {
        CKSX fresh;
        ASSERT_EQ(fresh.Save(job), 0);
    }
    app.SetAutoMode(true);
    app.m_strOutputFile = dir.filePath("out.ptk");
    app.m_strTableFile = dir.filePath("table.csv");
    ASSERT_EQ(app.OpenKSX(job), 0);
    ASSERT_TRUE(app.GetDocument());
    const CM08_Execution& ex = *app.GetDocument()->m_pExecution;
    EXPECT_EQ(ex.m_pOutputDoc->m_nOutput, 1);
    EXPECT_EQ(ex.m_pOutputDoc->m_strFName, app.m_strOutputFile);
    EXPECT_EQ(ex.m_pOutputText->m_nOutput, 0);
    EXPECT_EQ(ex.m_pOutputTable->m_strFName, app.m_strTableFile);
    EXPECT_EQ(ex.m_pOutputTable->m_nOpen, 0);

    // No input files in a fresh style sheet: the check refuses the run with a message.
    const qsizetype before = shown->ShownTexts().size();
    EXPECT_EQ(app.CheckAutoParameter(), 1);
    EXPECT_GT(shown->ShownTexts().size(), before);
}

// The command line's outputs apply after the whole file is read, also when it has no "execution".
TEST(AutoRunSettings, OutputsApplyWithoutAnExecutionElement)
{
    QTemporaryDir dir;
    CZWTApp app{dir.path()};
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    app.SetServices(std::move(services));
    const QString job = dir.filePath("job.ksx");
    {
        CKSX fresh;
        ASSERT_EQ(fresh.Save(job), 0);
    }
    QFile f(job);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const qsizetype from = text.indexOf(QStringLiteral("<execution"));
    const qsizetype to = text.indexOf(QStringLiteral("</execution>"));
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    text.remove(from, to + int(QStringLiteral("</execution>").size()) - from);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.left(2));
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();

    app.SetAutoMode(true);
    app.m_strTableFile = dir.filePath("table.csv");
    ASSERT_EQ(app.OpenKSX(job), 0);
    ASSERT_TRUE(app.GetDocument());
    const CM08_Execution& ex = *app.GetDocument()->m_pExecution;
    EXPECT_EQ(ex.m_pOutputTable->m_strFName, app.m_strTableFile);
    EXPECT_EQ(ex.m_pOutputTable->m_nOutput, 1);
}
