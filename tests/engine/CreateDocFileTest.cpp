#include "core/HeadlessServices.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_Execution.h"
#include "engine/E65_StyleProc.h"
#include "engine/E66_CreateDocFile.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0101_OrgDB.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M0804_TemplateDoc.h"
#include "model/M0804_TestTemplateDoc.h"
#include "model/M0805_OutputText.h"
#include "model/M0805_TestOutputText.h"
#include "model/M0806_OutputDoc.h"
#include "model/M0806_TestOutputDoc.h"
#include "model/M08_Execution.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "tests/core/PtkTestHome.h"
#include "tests/model/ModelTestApp.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// An installation with the stand-in, a document with one column and one statement, and a template.
class CreateDocFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        services = StartQuietApp(app);
        app.ResetDocument();
        doc = app.GetDocument();
        templ = home.MakeDocument("template.ptk", {"表紙", "本文"}, {"cover", "old"});
        ASSERT_FALSE(templ.isEmpty());
        CM08_Execution& ex = *doc->m_pExecution;
        for (CM0104_LayoutDoc* t : {static_cast<CM0104_LayoutDoc*>(ex.m_pTestTemplateDoc.get()),
                                    static_cast<CM0104_LayoutDoc*>(ex.m_pTemplateDoc.get())}) {
            t->m_strFName = templ;
            t->m_strSection = "本文";
        }
        ex.m_pTestOutputText->m_strFName = home.FilePath("usr/work/test tag.txt");
        ex.m_pOutputText->m_nOutput = 0; // the installation's file
        ex.m_pOutputText->m_nEncoding = 2;
        for (CM0806_OutputDoc* d : {static_cast<CM0806_OutputDoc*>(ex.m_pTestOutputDoc.get()), ex.m_pOutputDoc.get()}) {
            d->m_nOutput = 1;
            d->m_strFName = home.FilePath("usr/work/出力 文書.ptk");
            d->m_nOpen = 0;
        }
        CM0102_FldFormat* fld = doc->m_pFileProcess->m_pFldFormat.get();
        fld->m_aOrder.push_back(std::make_unique<CM010201_Order>(fld, "品名", 1));
        CM0101_OrgDB* orgDB = doc->m_pFileProcess->m_pOrgDB.get();
        orgDB->AddOrder(home.FilePath("in.txt"));
        for (const char* v : {"りんご", "みかん"})
            orgDB->m_aOrder.back()->AddRecord({QString::fromUtf8(v)});
        CM0501_StyleBun* node = doc->m_pProcedureFlow->InsertStyleBunAfter(doc->m_pProcedureFlow.get(), nullptr);
        node->GetLink()->SetText("<C xF=\"品名\"/>\r");
    }
    // Style processing, then the document, as a run does them.
    int RunBoth(CE60_Execution& exec)
    {
        exec.m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        exec.m_aRecords.AppendStore(&doc->m_pFileProcess->m_pOrgDB->m_aOrder.back()->GetStore());
        if (CE65_StyleProc(&exec).ExecProc() != 0)
            return -1;
        return CE66_CreateDocFile(&exec).ExecProc();
    }
    QString Section(const QString& path, const QString& name)
    {
        CPtkDocument d;
        if (d.Load(path) != 0)
            return "<no document>";
        const qsizetype i = d.FindSection(name);
        return i < 0 ? QStringLiteral("<none>") : d.Sections()[i].text;
    }
    QString OutDoc() const { return home.FilePath("usr/work/出力 文書.ptk"); }

    CPtkTestHome home;
    CZWTApp app{home.Path()};
    CHeadlessServices* services = nullptr;
    CKSX* doc = nullptr;
    QString templ;
};
} // namespace

TEST_F(CreateDocFileTest, ATestRunPutsTheTaggedTextIntoTheTemplatesSection)
{
    CE60_Execution exec(1);
    ASSERT_EQ(RunBoth(exec), 0);
    EXPECT_EQ(Section(OutDoc(), "本文"), "りんご\r\nみかん\r\n");
    EXPECT_EQ(Section(OutDoc(), "表紙"), "cover");
    EXPECT_EQ(Section(templ, "本文"), "old");
}

TEST_F(CreateDocFileTest, ABatchRunWithoutTaggedTextOutputImportsTheInstallationsFile)
{
    CE60_Execution exec(0);
    CE66_CreateDocFile doc66(&exec);
    EXPECT_EQ(doc66.m_strTaggedTextPath, app.GetINI()->GetOutputTextFName());
    EXPECT_EQ(doc66.m_strTemplateSection, "本文");
    ASSERT_EQ(RunBoth(exec), 0);
    EXPECT_EQ(Section(OutDoc(), "本文"), "りんご\r\nみかん\r\n"); // written in Shift-JIS, read back
}

TEST_F(CreateDocFileTest, DocumentOutputOffDoesNothing)
{
    doc->m_pExecution->m_pTestOutputDoc->m_nOutput = 0;
    CE60_Execution exec(1);
    EXPECT_EQ(CE66_CreateDocFile(&exec).ExecProc(), 0);
    EXPECT_FALSE(QFile::exists(OutDoc()));
    EXPECT_FALSE(CPtkTestHome::IsRunning());
}

TEST_F(CreateDocFileTest, ATemplateWithoutTheChosenSectionFailsTheStep)
{
    doc->m_pExecution->m_pTestTemplateDoc->m_strSection = "無い節";
    CE60_Execution exec(1);
    EXPECT_EQ(RunBoth(exec), 1);
    EXPECT_FALSE(QFile::exists(OutDoc()));
    ASSERT_FALSE(services->ShownTexts().isEmpty());
    EXPECT_TRUE(services->ShownTexts().back().contains("無い節"));
}

// A template the layout application cannot read is named with the system's reason, in the box and
// in the status of an automatic run, instead of the step's general failure.
TEST_F(CreateDocFileTest, ATemplateThatCannotBeReadIsNamedWithTheSystemsReason)
{
    app.SetAutoMode(true);
    app.m_strStatusFile = home.FilePath("status.txt");
    const QString folder = home.FilePath("folder.ptk");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        int error;
    } cases[] = {{home.FilePath("none.ptk"), ENOENT}, {folder, EISDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        doc->m_pExecution->m_pTemplateDoc->m_strFName = c.path;
        const qsizetype shown = services->ShownTexts().size();
        CE60_Execution exec(0);
        EXPECT_EQ(RunBoth(exec), 1);
        EXPECT_FALSE(QFile::exists(OutDoc()));
        const QString expected = CStringTable::Load(247).replace("XXXX", c.path + "\r\n" + CFileReason::Text(c.error));
        EXPECT_EQ(services->ShownTexts().mid(shown), QStringList{expected});
        EXPECT_EQ(ReadAllBytes(app.m_strStatusFile), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(expected + "\r\n"));
    }
}

// The layout application, the control script or the program of its "#!" line cannot be started:
// the message names that program and the system's reason, and stays the status of an automatic
// run when the step's general failure follows it.
TEST_F(CreateDocFileTest, ALayoutApplicationThatCannotBeStartedIsNamedWithTheSystemsReason)
{
    app.SetAutoMode(true);
    app.m_strStatusFile = home.FilePath("status.txt");
    const QString plain = home.FilePath("ptk7-not-executable");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), plain));
    ASSERT_TRUE(QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteAllBytes(home.FilePath("sys/ext_exe/nowhere.vbs"), "#!/nonexistent/sh\n"));
    const struct {
        const char* script;
        QString application, program;
        int error;
    } cases[] = {
        {"k7_cntrl.vbs", plain, plain, EACCES},
        {"k7_cntrl.vbs", home.FilePath("no-ptk7"), home.FilePath("no-ptk7"), ENOENT},
        {"missing.vbs", QString(), home.FilePath("sys/ext_exe/missing.vbs"), ENOENT},
        {"nowhere.vbs", QString(), "/nonexistent/sh", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        ScopedEnv env;
        if (!c.application.isEmpty())
            env.Set("ZWT_PTK7", c.application.toUtf8());
        app.GetINI()->SetText(CZWTINI::kLayoutSoftIvImportExe, QString::fromLatin1(c.script));
        const qsizetype shown = services->ShownTexts().size();
        CE60_Execution exec(0);
        EXPECT_EQ(RunBoth(exec), 1);
        EXPECT_FALSE(QFile::exists(OutDoc()));
        const QString expected =
            CStringTable::Load(9703).replace("XXXX", c.program).replace("YYYY", CFileReason::Text(c.error));
        const QStringList texts = services->ShownTexts().mid(shown);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], expected);
        EXPECT_TRUE(texts[1].startsWith(u"文書ファイルの出力に失敗しました。"));
        EXPECT_EQ(ReadAllBytes(app.m_strStatusFile), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(expected + "\r\n"));
    }
}

// PT-K7 already running with a document open: the batch run fails, and its status keeps the cause
// rather than the step's general failure message that follows it.
TEST_F(CreateDocFileTest, ARunningLayoutApplicationStaysTheCauseInTheStatus)
{
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("open.ptk", {"S"})}));
    app.SetAutoMode(true);
    app.m_strStatusFile = home.FilePath("status.txt");
    CE60_Execution exec(0);
    EXPECT_EQ(RunBoth(exec), 1);
    EXPECT_FALSE(QFile::exists(OutDoc()));
    const QStringList shown = services->ShownTexts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(u"PT-K7が別途動作中です。"));
    EXPECT_EQ(shown[1], CStringTable::Load(9721).replace("XXXX", templ).replace("YYYY", "本文").replace("ZZZZ", OutDoc()));
    EXPECT_EQ(ReadAllBytes(app.m_strStatusFile), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(shown[0] + "\r\n"));

    // With no cause shown before it, the general message is the status.
    CPtkTestHome::QuitRunning();
    ASSERT_TRUE(CPtkTestHome::WaitGone());
    doc->m_pExecution->m_pTemplateDoc->m_strSection = "無い節";
    EXPECT_EQ(RunBoth(exec), 1);
    const QString last = services->ShownTexts().back();
    EXPECT_EQ(ReadAllBytes(app.m_strStatusFile), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(last + "\r\n"));
}

// A document that cannot be written where the output is, whichever step finds it (the private
// folder beside it, the layout application saving there, the rename into place), is named with
// the system's reason in one box; nothing is left at the output or beside it.
TEST_F(CreateDocFileTest, ADocumentThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    // A layout application that may not write any file (it is told so by its file size limit).
    const QString limited = home.FilePath("ptk7-limited");
    ASSERT_TRUE(WriteAllBytes(limited, "#!/bin/sh\ntrap '' XFSZ\nulimit -f 0\nexec " ZWT_BUILD_DIR "/ptk7 \"$@\"\n"));
    ASSERT_TRUE(QFile::setPermissions(limited, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(home.FilePath("usr/work/folder.ptk")));
    const struct {
        QString output;
        QString application;
        int error;
    } cases[] = {
        {home.FilePath("usr/none/out.ptk"), QString(), ENOENT},
        {home.FilePath("usr/work/folder.ptk"), QString(), EISDIR},
        {OutDoc(), limited, EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        ScopedEnv env;
        if (!c.application.isEmpty())
            env.Set("ZWT_PTK7", c.application.toUtf8());
        doc->m_pExecution->m_pTestOutputDoc->m_strFName = c.output;
        const qsizetype shown = services->ShownTexts().size();
        CE60_Execution exec(1);
        EXPECT_EQ(RunBoth(exec), 1);
        EXPECT_EQ(services->ShownTexts().mid(shown), QStringList{c.output + "\r\n" + CFileReason::Text(c.error)});
        EXPECT_FALSE(QFileInfo(c.output).isFile());
        const QStringList staging = {".zwt_staging.*"};
        EXPECT_EQ(QDir(home.FilePath("usr/work")).entryList(staging, QDir::Dirs | QDir::Hidden), QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(home.FilePath("usr/none")));
}
