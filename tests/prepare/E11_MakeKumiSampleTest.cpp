/*
 * Runs the whole sample creation, from the record choice to the import into a section of a layout
 * document, in a temporary home folder. Each step uses what earlier ones produced: the sample
 * database feeds the text, the log reports on it, and the import puts it into the chosen section.
 * The tests read the section back and compare it with the text file. The failure cases also check
 * that the document's bytes stay as they were.
 */
#include "core/HeadlessServices.h"
#include "core/ZWT.h"
#include "prepare/E11_CreateLayoutFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_CreateSampleLog.h"
#include "prepare/E11_MakeKumiSample.h"
#include "prepare/E11_UseRecord.h"
#include "tests/core/PtkTestHome.h"
#include "tests/model/ModelTestApp.h"
#include "tests/prepare/SampleJob.h"

#include <gtest/gtest.h>

using namespace samplejob;

namespace {
class E11_MakeKumiSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        services = StartQuietApp(app);
        app.ResetDocument();
        doc = app.GetDocument();
        AddColumn(*doc, "品名", 1, "1");
        // The three rows mirror the records added below. The file has to exist because the log
        // step opens each input for its size and fails otherwise.
        WriteAllBytes(home.FilePath("db.csv"), "品名\r\nAB\r\nC\r\nDEF\r\n");
        AddFile(*doc, Column({"AB", "C", "DEF"}), home.FilePath("db.csv"));
        sampleDoc = home.MakeDocument("サンプル 文書.ptk", {"表紙", "本 文"}, {"cover", "old"});
        LayoutDocViewValues values{sampleDoc, QStringLiteral("本 文"), {QStringLiteral("表紙"), QStringLiteral("本 文")}};
        doc->m_pFileProcess->m_pSampleDoc->SetFromView(values);
    }
    // The sample creation's engines in the command's order; the first failure's step and result.
    int CreateSample(const QString& records)
    {
        doc->m_pFileProcess->m_pSampleRecord->SetFromView(1, 1, 1, records);
        CE11_UseRecord use(records);
        // The codes 10 to 13 keep failures of the early steps apart from the import's own 1, so a
        // test that expects 1 also proves that the four steps before it succeeded.
        if (use.CheckFormat() != 0)
            return 10;
        CE11_CreateSampleDB sampleDB;
        if (sampleDB.ExecProc() != 0)
            return 11;
        CE11_CreateLayoutFile text(&sampleDB, &use);
        if (text.ExecProc() != 0)
            return 12;
        CE11_CreateSampleLog log(&use);
        if (log.ExecProc() != 0)
            return 13;
        return CE11_MakeKumiSample().ExecProc();
    }
    QString Section(const QString& name) { return CPtkTestHome::SectionText(sampleDoc, name); }
    QString SampleText() { return ReadText(home.FilePath("usr/work/サンプル文書用tag付き.txt")); }

    // Declared before the application, which takes its path, so that the folder is built first and
    // removed last.
    CPtkTestHome home;
    CZWTApp app{home.Path()};
    CHeadlessServices* services = nullptr;
    CKSX* doc = nullptr;
    QString sampleDoc;
};
} // namespace

TEST_F(E11_MakeKumiSample, TheSectionHoldsTheSampleTextReplacedThenAppended)
{
    ASSERT_EQ(CreateSample("2"), 0);
    // Kept as a copy, since the next run writes the same text file anew.
    const QString first = SampleText();
    EXPECT_TRUE(first.startsWith(QStringLiteral("<C xR=\"最小レコード\"/>\r\n<C xF=\"品名\">C<C /xF>\r\n")));
    // Equality shows that the section's previous text, old, was replaced; the other section keeps
    // its own.
    EXPECT_EQ(Section("本 文"), first);
    EXPECT_EQ(Section("表紙"), "cover");
    EXPECT_TRUE(QFile::exists(home.FilePath("usr/log/サンプル作成結果.txt")));
    EXPECT_TRUE(QFile::exists(home.FilePath("usr/work/字数分布表.tsv")));

    doc->m_pFileProcess->m_pLayoutFile->SetFromView(1); // append
    ASSERT_EQ(CreateSample("3"), 0);
    // SampleText now gives the second run's text, so the section must hold both runs in order.
    EXPECT_EQ(Section("本 文"), first + SampleText());
    EXPECT_TRUE(services->ShownTexts().isEmpty());
}

TEST_F(E11_MakeKumiSample, AScriptThatFailsOrAMissingDocumentGivesOne)
{
    WriteAllBytes(home.FilePath("sys/ext_exe/fail.vbs"), "#!/bin/sh\nexit 1\n");
    // The script is started as a program through its first line, whatever its extension, and that
    // needs the execute permission.
    QFile::setPermissions(home.FilePath("sys/ext_exe/fail.vbs"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Taken before any failing run and compared again at the end, so it covers every failure in
    // this test.
    const QByteArray before = ReadAllBytes(sampleDoc);
    app.GetINI()->SetText(CZWTINI::kLayoutSoftImportExe, "fail.vbs");
    EXPECT_EQ(CreateSample("1"), 1);
    EXPECT_EQ(ReadAllBytes(sampleDoc), before);
    // The working script is put back so that a later failure cannot come from this one.
    app.GetINI()->SetText(CZWTINI::kLayoutSoftImportExe, "k7_cntrl.vbs");

    // A script that succeeds without touching the document is no success either.
    WriteAllBytes(home.FilePath("sys/ext_exe/idle.vbs"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(home.FilePath("sys/ext_exe/idle.vbs"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    app.GetINI()->SetText(CZWTINI::kLayoutSoftImportExe, "idle.vbs");
    EXPECT_EQ(CreateSample("1"), 1);
    app.GetINI()->SetText(CZWTINI::kLayoutSoftImportExe, "k7_cntrl.vbs");

    LayoutDocViewValues missing{home.FilePath("none.ptk"), QStringLiteral("本 文"), {QStringLiteral("本 文")}};
    doc->m_pFileProcess->m_pSampleDoc->SetFromView(missing);
    EXPECT_EQ(CreateSample("1"), 1);
    // A failed import must not create the document it was asked to fill.
    EXPECT_FALSE(QFile::exists(home.FilePath("none.ptk")));

    // The stand-in is not installed.
    doc->m_pFileProcess->m_pSampleDoc->SetFromView({sampleDoc, QStringLiteral("本 文"), {QStringLiteral("本 文")}});
    qputenv("ZWT_PTK7", "/nonexistent/ptk7");
    EXPECT_EQ(CreateSample("1"), 1);
    // The variable belongs to the whole process and would make later tests fail. The check above
    // is an EXPECT, which does not leave the test, so this line is reached even when it fails.
    qunsetenv("ZWT_PTK7");
    EXPECT_EQ(ReadAllBytes(sampleDoc), before);
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}
