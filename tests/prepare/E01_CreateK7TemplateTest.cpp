/*
 * Checks that a template is made by copying the sample document to a target path and then starting
 * a control script on the copy. Each test starts from a document whose sample is a real file in a
 * temporary home. One script merely records its arguments, while the real one has to turn the copy
 * into a template. The scripts run in their own process, so their results are awaited, not read at
 * once. The other tests cover refused paths, a missing sample and a cancelled question, where no
 * target may appear.
 */
#include "core/HeadlessServices.h"
#include "core/PTK7DialogService.h"
#include "core/ZWT.h"
#include "engine/K7ControlScript.h"
#include "model/KSX.h"
#include "prepare/E01_CreateK7Template.h"
#include "tests/core/PtkTestHome.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
// A layout-application dialog that answers Cancel and counts the questions.
class CCancellingDialog : public CPTK7DialogService {
public:
    int AskOpenDocuments(qint64, int) override
    {
        ++m_asked;
        return kCancel;
    }
    bool CanAsk() const override { return true; }
    int m_asked = 0;
};

class E01_CreateK7Template : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        services = StartQuietApp(app);
        app.ResetDocument();
        sampleDoc = home.MakeDocument("サンプル 文書.ptk", {"本 文"}, {"<C xR=\"1\"/>\r\n"});
        app.GetDocument()->m_pFileProcess->m_pSampleDoc->SetFromView({sampleDoc, QStringLiteral("本 文"), {}});
    }
    // The control script for templates writes its arguments, one a line, beside the document.
    void RecordArguments()
    {
        // The script must lie in this folder, because the setting below holds just its file name.
        // It writes to a temporary name and renames it at the end, so a test that waits for
        // args.txt never reads a half-written list.
        const QString script = home.FilePath("sys/ext_exe/record.vbs");
        WriteAllBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\" && mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        app.GetINI()->SetText(CZWTINI::kLayoutSoftTemplateExe, "record.vbs");
    }

    // Members are built in this order and destroyed in reverse: the app takes its path from the
    // home, which must therefore outlive it.
    CPtkTestHome home;
    CZWTApp app{home.Path()};
    CHeadlessServices* services = nullptr;
    QString sampleDoc;
};
} // namespace

TEST_F(E01_CreateK7Template, CopiesTheSampleDocumentAndStartsTheScript)
{
    RecordArguments();
    // The blank in the name is deliberate: with one argument a line, a path split at the blank
    // would show as an extra line.
    const QString target = home.FilePath("テンプレ ート.ptk");
    WriteAllBytes(target, "an older file");
    ASSERT_EQ(CE01_CreateK7Template(target).ExecProc(), 0);
    EXPECT_EQ(ReadAllBytes(target), ReadAllBytes(sampleDoc));
    const QString args = home.FilePath("sys/ext_exe/args.txt");
    ASSERT_TRUE(CPtkTestHome::WaitUntil([&] { return QFile::exists(args); }));
    // Input and output are the same path, so the script is told to work on the copy in place.
    EXPECT_EQ(QString::fromUtf8(ReadAllBytes(args)).split('\n', Qt::SkipEmptyParts),
              QStringList({"/template", "/visible", "/alert", "/keep_open", "/i:" + target, "/o:" + target,
                           "/l:" + CK7ControlScript().MonthlyLogFile()}));

    // With the real script, PT-K7 turns the copy into a template.
    app.GetINI()->SetText(CZWTINI::kLayoutSoftTemplateExe, "k7_cntrl.vbs");
    const QString real = home.FilePath("real.ptk");
    ASSERT_EQ(CE01_CreateK7Template(real).ExecProc(), 0);
    // The copy exists before the script has worked on it, so the existence of the file proves
    // nothing. The test polls until the document loads and calls itself a template.
    EXPECT_TRUE(CPtkTestHome::WaitUntil([&] {
        CPtkDocument doc;
        return doc.Load(real) == 0 && doc.IsTemplate();
    }));
    EXPECT_TRUE(services->ShownTexts().isEmpty());
}

TEST_F(E01_CreateK7Template, FailuresCopyNothingAndLeaveNoInstance)
{
    RecordArguments();
    const QByteArray sampleBytes = ReadAllBytes(sampleDoc);
    // The sample document's own path, also written another way: nothing copied, nothing started.
    for (const QString& path : {sampleDoc, home.FilePath("./サンプル 文書.ptk")}) {
        EXPECT_EQ(CE01_CreateK7Template(path).ExecProc(), 1);
        EXPECT_EQ(ReadAllBytes(sampleDoc), sampleBytes);
        EXPECT_FALSE(CPtkTestHome::IsRunning());
    }

    // A sample document that is not there.
    app.GetDocument()->m_pFileProcess->m_pSampleDoc->SetFromView({home.FilePath("none.ptk"), QStringLiteral("本 文"), {}});
    const QString target = home.FilePath("t.ptk");
    EXPECT_EQ(CE01_CreateK7Template(target).ExecProc(), 1);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
    // The recording script is still the one set, so a missing argument file shows that it was not
    // started.
    EXPECT_FALSE(QFile::exists(home.FilePath("sys/ext_exe/args.txt")));
    EXPECT_TRUE(services->ShownTexts().isEmpty()); // 245 belongs to the menu command
}

TEST_F(E01_CreateK7Template, ACancelInTheLayoutDialogCopiesNothing)
{
    // Another instance holds the sample document open, which is what brings up the question the
    // dialog cancels.
    ASSERT_TRUE(home.StartHolder({sampleDoc}));
    auto dialog = std::make_unique<CCancellingDialog>();
    // The raw pointer stays valid only while the dialog is installed. Putting the old service back
    // returns this one as a temporary that is destroyed at once, so the count is read before that.
    CCancellingDialog* asked = dialog.get();
    auto old = CPTK7DialogService::Install(std::move(dialog));
    const QString target = home.FilePath("t.ptk");
    const int result = CE01_CreateK7Template(target).ExecProc();
    const int questions = asked->m_asked;
    CPTK7DialogService::Install(std::move(old));
    // A cancel is not a failure: it returns 0, and only the absent target tells it from a success.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1); // the person's document stays open
}
