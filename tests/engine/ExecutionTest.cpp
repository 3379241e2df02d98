#include "core/HeadlessProgress.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "engine/E60_Execution.h"
#include "engine/E64_NewDataRecord.h"
#include "model/KSX.h"
#include "model/M0804_TemplateDoc.h"
#include "model/M0804_TestTemplateDoc.h"
#include "model/M0806_OutputDoc.h"
#include "model/M0806_TestOutputDoc.h"
#include "platform/FileReason.h"
#include "prepare/E11_UseRecord.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExecutionFixture.h"
#include "tests/model/ModelTestApp.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// The steps whose trace lines tell which parts of a run ran.
const char* const kSteps[] = {"GetUseRecord", "InputDB", "SelectRecord", "SortRecord", "ConvertField",
                              "OutputTable", "StyleProc", "CreateOutDataCheck", "CreateDocFile"};

struct ExecutionFixture : ::testing::Test {
    CPtkTestHome ptk; // the layout stand-in for runs with a document
    CModelTestApp app;
    int logNo = 0;

    void SetUp() override
    {
        ASSERT_TRUE(QDir(app.Folder()).mkpath("usr/work"));
        ASSERT_TRUE(QDir(app.Folder()).mkpath("usr/log"));
        app.GetINI()->ReadINI(); // paths of the settings resolve against the program folder
        ASSERT_TRUE(QFile::link(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), app.Folder() + "ptk7"));
        // The control scripts the document step starts.
        ASSERT_TRUE(QDir(app.Folder()).mkpath("sys/ext_exe"));
        const QDir scripts(QStringLiteral(ZWT_BUILD_DIR "/sys/ext_exe"));
        for (const QString& name : scripts.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(scripts.filePath(name), app.Folder() + "sys/ext_exe/" + name));
        ASSERT_EQ(app.OpenKSX(exectest::WriteJob(app.Folder(), exectest::ExecutionXml(app.Folder()))), 0);
        ASSERT_TRUE(app.Boxes().ShownTexts().isEmpty());
        const QString templ = ptk.MakeDocument("template.ptk", {"本文"});
        ASSERT_FALSE(templ.isEmpty());
        for (CM0104_LayoutDoc* t : {static_cast<CM0104_LayoutDoc*>(Ex().m_pTestTemplateDoc.get()),
                                    static_cast<CM0104_LayoutDoc*>(Ex().m_pTemplateDoc.get())}) {
            t->m_strFName = templ;
            t->m_strSection = "本文";
        }
        Ex().m_pOutputTable->m_strFName = app.Folder() + "table.csv";
        for (CM0806_OutputDoc* d : {static_cast<CM0806_OutputDoc*>(Ex().m_pTestOutputDoc.get()), Ex().m_pOutputDoc.get()}) {
            d->m_strFName = app.Folder() + "out.ptk";
            d->m_nOpen = 0;
        }
    }
    void TearDown() override { CTraceLog::Configure(QString(), 1); }

    CKSX& Doc() { return *app.GetDocument(); }
    CM08_Execution& Ex() { return *Doc().m_pExecution; }
    void SetOutputs(bool table, bool text, bool doc)
    {
        Ex().m_pOutputTable->m_nOutput = table;
        Ex().m_pOutputText->m_nOutput = text;
        Ex().m_pOutputDoc->m_nOutput = doc;
    }
    // A fresh trace log at the level that has every step's lines.
    void StartLog()
    {
        CTraceLog::Configure(app.Folder() + QString::asprintf("log%d_%%02d.txt", ++logNo), 3);
    }
    QString Log()
    {
        CTraceLog::Close();
        const QByteArray b = ReadAllBytes(app.Folder() + QString::asprintf("log%d_%02d.txt", logNo, QDate::currentDate().month()));
        return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    }
    static QStringList Ran(const QString& log)
    {
        QStringList ran;
        for (const char* step : kSteps)
            if (log.contains(QStringLiteral("CE60_Execution::%1() [START]").arg(step)))
                ran << step;
        return ran;
    }
    static QStringList Names(const CE60_Execution::RecordList& records)
    {
        QStringList names;
        for (const CM010101_OrgDBRecord r : records)
            names << r.GetValue(1);
        return names;
    }
    static void ExpectParallel(const CE60_Execution& run)
    {
        ASSERT_TRUE(run.m_pNewRecords);
        ASSERT_EQ(run.m_pNewRecords->GetRowCount(), run.m_aRecords.size());
        for (size_t i = 0; i < run.m_aRecords.size(); ++i)
            EXPECT_EQ(run.m_pNewRecords->Row(i), CM010101_DBRecord(run.m_aRecords[i])) << i;
    }
    // The files a batch run with every output writes.
    QStringList Outputs() const
    {
        QStringList paths;
        for (const char* name : {"out.txt", "table.csv", "out.ptk", "usr/log/出力データチェックシート.txt", "usr/work/行抽出後.tsv",
                                 "usr/work/ソート後.tsv", "usr/work/列加工後.tsv"})
            paths << app.Folder() + name;
        return paths;
    }
    // The files of the folders the run writes into, but for the logs.
    QStringList Listing() const
    {
        QStringList names;
        for (const QString& folder : {app.Folder(), app.Folder() + "usr/work", app.Folder() + "usr/log"})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (!name.startsWith("log"))
                    names << name;
        return names;
    }
    void FillSamples()
    {
        CM0103_SampleDB& s = *Doc().m_pFileProcess->m_pSampleDB;
        for (CM0103_Record* r : {&s.m_minRecord, &s.m_aveRecord, &s.m_maxRecord}) {
            r->Clear();
            r->AddField("id", "0");
            r->AddField("name", "sample");
        }
    }
};
} // namespace

TEST_F(ExecutionFixture, StepsAndMainBarFollowTheOutputs)
{
    const struct {
        int test;
        bool table, text, doc, testDoc;
        int steps;
        QStringList ran;
    } cases[] = {
        {0, false, false, false, false, 6, {"GetUseRecord", "InputDB", "SelectRecord", "SortRecord", "ConvertField"}},
        {0, true, false, false, false, 7, {"GetUseRecord", "InputDB", "SelectRecord", "SortRecord", "ConvertField", "OutputTable"}},
        {0, false, true, false, false, 8,
         {"GetUseRecord", "InputDB", "SelectRecord", "SortRecord", "ConvertField", "StyleProc", "CreateOutDataCheck"}},
        {0, false, false, true, false, 9,
         {"GetUseRecord", "InputDB", "SelectRecord", "SortRecord", "ConvertField", "StyleProc", "CreateOutDataCheck",
          "CreateDocFile"}},
        {0, true, true, true, true, 10,
         {"GetUseRecord", "InputDB", "SelectRecord", "SortRecord", "ConvertField", "OutputTable", "StyleProc",
          "CreateOutDataCheck", "CreateDocFile"}},
        // A test run never selects, sorts, writes the table or the check sheet; its document step
        // always runs and steps the bar only with a test document.
        {1, true, true, true, false, 4, {"GetUseRecord", "ConvertField", "StyleProc", "CreateDocFile"}},
        {1, false, false, false, true, 5, {"GetUseRecord", "ConvertField", "StyleProc", "CreateDocFile"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SetOutputs(c.table, c.text, c.doc);
        Ex().m_pTestOutputDoc->m_nOutput = c.testDoc;
        ASSERT_EQ(CE60_Execution::GetProgressStepCount(c.test, Ex()), c.steps) << i;
        StartLog();
        app.ShowProgress("run", "text", 0, c.steps + 3, 1); // room to see an extra step
        {
            CE60_Execution run(c.test);
            EXPECT_EQ(run.ExecProc(), 0) << i << qPrintable(app.Boxes().ShownTexts().join("|"));
            EXPECT_EQ(app.GetProgress()->Position(), c.steps) << i;
            ExpectParallel(run);
            if (c.test == 0)
                EXPECT_EQ(Names(run.m_aRecords), QStringList({"r1-1", "r1-2", "r1-3", "r2-1", "r2-2"})) << i;
            else
                EXPECT_TRUE(run.m_aRecords.empty()) << i; // no samples, no records picked
        }
        EXPECT_FALSE(app.CloseProgress());
        const QString runLog = Log();
        EXPECT_EQ(Ran(runLog), c.ran) << i << qPrintable(runLog);
    }
    EXPECT_TRUE(app.Boxes().ShownTexts().isEmpty());
}

TEST_F(ExecutionFixture, CancelAtAnyPumpEndsTheRunWithoutErrorOrResults)
{
    SetOutputs(true, true, true);
    Ex().m_pOutputText->m_nOpen = 1;
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const int steps = CE60_Execution::GetProgressStepCount(0, Ex());

    // A full run: every step, then the tagged text is offered to a program (none here).
    app.ShowProgress("run", "text", 0, steps, 1);
    int pumps = 0;
    StartLog();
    {
        CE60_Execution run(0);
        EXPECT_EQ(run.ExecProc(), 0);
        pumps = static_cast<CHeadlessProgress*>(app.GetProgress())->Pumps();
    }
    app.CloseProgress();
    const QString fullLog = Log();
    const QStringList fullRan = Ran(fullLog);
    ASSERT_EQ(fullRan.size(), steps - 1); // every step but the re-read of the input files
    EXPECT_TRUE(fullLog.contains("OpenWithAssociatedProgram: no program could open " + app.Folder() + "out.txt"));
    ASSERT_GE(pumps, steps);
    // Every output of the run as its step finishes it; before each cancelled run an earlier run's.
    QMap<QString, QByteArray> whole;
    for (const QString& path : Outputs()) {
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
        whole.insert(path, ReadAllBytes(path));
    }
    auto earlier = [](const QString& path) { return "earlier " + QFile::encodeName(path); };

    for (int n = 1; n <= pumps; ++n) {
        for (const QString& path : Outputs())
            ASSERT_TRUE(WriteAllBytes(path, earlier(path)));
        const QStringList listing = Listing();
        app.Boxes().CancelProgressAtPump(n);
        app.ShowProgress("run", "text", 0, steps, 1);
        StartLog();
        int position = 0;
        {
            CE60_Execution run(0);
            EXPECT_EQ(run.ExecProc(), 0) << n;
            position = app.GetProgress()->Position();
            EXPECT_LT(position, steps) << n;
            if (run.m_pNewRecords)
                ExpectParallel(run);
        }
        EXPECT_TRUE(app.CloseProgress()) << n;
        const QString log = Log();
        // Nothing starts after the step during which Cancel was pressed.
        EXPECT_EQ(Ran(log), fullRan.mid(0, position)) << n;
        EXPECT_FALSE(log.contains("[ERROR]")) << n;
        EXPECT_FALSE(log.contains("OpenWithAssociatedProgram")) << n;
        // An output finished before the cancel is whole; the one being written stays as it was.
        for (const QString& path : Outputs()) {
            const QByteArray bytes = ReadAllBytes(path);
            EXPECT_TRUE(bytes == earlier(path) || bytes == whole.value(path)) << n << qPrintable(path);
        }
        EXPECT_EQ(Listing(), listing) << n;
    }
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
}

// Where no program can show a result it asked to open, the window's run says so as the dialogs do,
// once per result, and still succeeds; an automatic run only logs it.
TEST_F(ExecutionFixture, AResultNoProgramCanOpenIsToldInTheWindowAndOnlyLoggedUnattended)
{
    SetOutputs(true, true, false);
    Ex().m_pOutputText->m_nOpen = 1;
    Ex().m_pOutputTable->m_nOpen = 1;
    Ex().m_pTestOutputText->m_nOpen = 1;
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString box = CStringTable::Load(229);
    const struct {
        const char* what;
        int test;
        bool automatic;
        QStringList shown;
        QStringList opened;
    } cases[] = {
        {"batch run", 0, false, {box, box}, {"out.txt", "table.csv"}},
        {"test run", 1, false, {box}, {"test.txt"}},
        {"automatic run", 0, true, {}, {"out.txt", "table.csv"}},
    };
    for (const auto& c : cases) {
        app.SetAutoMode(c.automatic);
        const qsizetype before = app.Boxes().ShownTexts().size();
        StartLog();
        CE11_UseRecord use("1");
        ASSERT_EQ(use.CheckFormat(), 0);
        CE60_Execution run(c.test, c.test ? &use : nullptr);
        EXPECT_EQ(run.ExecProc(), 0) << c.what;
        EXPECT_EQ(app.Boxes().ShownTexts().mid(before), c.shown) << c.what;
        const QString log = Log();
        for (const QString& name : c.opened)
            EXPECT_TRUE(log.contains("OpenWithAssociatedProgram: no program could open " + app.Folder() + name)) << c.what;
    }
    app.SetAutoMode(false);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
}

TEST_F(ExecutionFixture, TestRunUsesTheChosenSamplesAndRecordsInTheirOrder)
{
    FillSamples();
    Ex().m_pSampleDB->m_nInput = 1;
    Ex().m_pSampleRecord->SetFromView(1, 0, 1, QString()); // ave, not min, max
    CE11_UseRecord use("3,1-2/2,3");
    ASSERT_EQ(use.CheckFormat(), 0);
    CE60_Execution run(1, &use);
    ASSERT_EQ(run.ExecProc(), 0);
    EXPECT_EQ(Names(run.m_aRecords), QStringList({"r1-3", "r2-1", "r2-2", "r1-3"}));
    ExpectParallel(run);
    EXPECT_NE(run.m_pSampleTitleRecord, nullptr);
    EXPECT_EQ(run.m_pSampleMinRecord, nullptr);
    ASSERT_NE(run.m_pSampleAveRecord, nullptr);
    EXPECT_EQ(run.m_pSampleAveRecord->GetValue(1), "sample");
    EXPECT_NE(run.m_pSampleMaxRecord, nullptr);
    EXPECT_TRUE(run.GetNewSampleRecord(0).IsNull());
    EXPECT_FALSE(run.GetNewSampleRecord(1).IsNull());
    EXPECT_FALSE(run.GetNewSampleRecord(2).IsNull());
}

TEST_F(ExecutionFixture, TestRunRejectsBadChoicesAndBrokenSamples)
{
    // A malformed choice never reaches the records.
    CE11_UseRecord bad("1,x");
    {
        CE60_Execution run(1, &bad);
        EXPECT_NE(run.ExecProc(), 0);
        EXPECT_TRUE(run.m_aRecords.empty());
    }
    ASSERT_EQ(app.Boxes().ShownTexts().size(), 1);
    EXPECT_EQ(app.Boxes().ShownTexts().last(), CStringTable::Load(219));

    // Sample records that do not match the columns fail the run with the sample check's message.
    Ex().m_pSampleDB->m_nInput = 1;
    Doc().m_pFileProcess->m_pSampleDB->m_aveRecord.AddField("other", "x");
    CE60_Execution run(1);
    EXPECT_NE(run.ExecProc(), 0);
    EXPECT_EQ(app.Boxes().ShownTexts().size(), 2);
}

TEST_F(ExecutionFixture, ChangedInputFilesAreReadAgainAndChoicesFollowThem)
{
    CE11_UseRecord use("3,1/2");
    ASSERT_EQ(use.CheckFormat(), 0);
    {
        CE60_Execution run(0);
        ASSERT_EQ(run.ExecProc(), 0);
        EXPECT_EQ(run.m_aRecords.size(), 5u);
    }
    // The first file shrinks to one record: the choice "1/2" must still name the second file's
    // first record, and "3" is clamped to what is left.
    ASSERT_TRUE(exectest::RewriteCsv(app.Folder() + "a.csv", 1, 1));
    {
        CE60_Execution run(1, &use);
        ASSERT_EQ(run.ExecProc(), 0);
        EXPECT_EQ(Names(run.m_aRecords), QStringList({"r1-1", "r2-1"}));
    }
    ASSERT_TRUE(exectest::RewriteCsv(app.Folder() + "b.csv", 2, 4));
    {
        CE60_Execution run(0);
        ASSERT_EQ(run.ExecProc(), 0);
        EXPECT_EQ(Names(run.m_aRecords), QStringList({"r1-1", "r2-1", "r2-2", "r2-3", "r2-4"}));
        ExpectParallel(run);
    }
    // A file whose columns no longer match fails the run before any step.
    ASSERT_TRUE(WriteAllBytes(app.Folder() + "b.csv", "code,title\r\n1,x\r\n"));
    QFile f(app.Folder() + "b.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    f.close();
    app.SetAutoMode(true); // questions about changed columns become errors
    StartLog();
    {
        CE60_Execution run(0);
        EXPECT_NE(run.ExecProc(), 0);
        EXPECT_FALSE(run.m_pNewRecords);
    }
    EXPECT_EQ(Ran(Log()), QStringList());
    EXPECT_FALSE(app.Boxes().ShownTexts().isEmpty());
}

TEST_F(ExecutionFixture, ARunOnAColumnNoInputHasFailsBeforeWritingAndNamesIt)
{
    const QString exists = " object1=\"のデータが\" object2=\"存在\" relational_operator=\"する\"/>";
    const QString processed = "<text_process><new_field name=\"表示\" num=\"1\" delimiter2join=\"\" w_delimiter=\"no\">"
                              "<in_field num=\"1\" name=\"%1\"/><in_field num=\"2\" name=\"!#ＤＢファイル番号\"/>"
                              "</new_field></text_process>";
    const QString condition = "<procedure_flow><if name=\"高額\" contents=\"1\"/></procedure_flow><if_definitions>"
                              "<if contents=\"1\"><group logical_operator=\"and\"><field name=\"%1\"" + exists +
                              "<field name=\"#出力レコード番号\"" + exists + "</group></if></if_definitions>";
    const QString set = " object1=\"のデータが\" object2=\"%1\" relational_operator=\"を含む\"/>";
    const auto notEvaluable = [](const QString& place, const QString& item) {
        return CStringTable::Load(1095).replace("XXXX", place).replace("YYYY", item).replace("ZZZZ", CStringTable::Load(338));
    };
    const QString table = "<output_table output=\"yes\" fname=\"" + exectest::Escape(app.Folder() + "table.tsv") +
                          "\" format=\"tsv\" field_mod=\"%1\"><field name=\"name\" output=\"yes\" mod_name=\"名前\"/>"
                          "<field name=\"表示\" output=\"yes\" mod_name=\"表示\"/>"
                          "<field name=\"!#出力レコード番号\" output=\"yes\" mod_name=\"No\"/>"
                          "<field name=\"●在庫\" output=\"%2\" mod_name=\"在庫数\"/></output_table>";
    const struct {
        QString sections;
        const char* name; // of the missing column, or "" when the run goes ahead
        const char* place;
        QString message = QString(); // when not message 1010 with the name and the place
        QString table = QString();   // the output table's settings, written by the run
    } cases[] = {
        {"<record_selection logical_operator=\"and\"><field name=\"価格\"" + exists + "</record_selection>", "価格", "行抽出"},
        {"<sort_keys><field num=\"1\" name=\"表示\" order=\"ascending\"/></sort_keys>" + processed.arg("name"), "表示",
         "ソートキー"},
        // A processed column's input: the compound column's own message, naming both columns.
        {processed.arg("価格"), "価格", "列加工（加工列名：表示）", CStringTable::Load(278).replace("XXXX", "表示").replace("YYYY", "価格")},
        {processed.arg("name") + condition.arg("価格"), "価格", "条件（高額）"},
        // A character set the condition dialog would refuse, as a style sheet edited by hand holds
        // it, is named with where it is used instead of testing another set than the one written.
        {"<record_selection logical_operator=\"and\"><field name=\"name\"" + set.arg("正規：[0-9") + "</record_selection>",
         "name", "行抽出", notEvaluable("行抽出", "nameのデータが正規：[0-9を含む")},
        {processed.arg("name") + QString(condition).replace("<field name=\"%1\"" + exists, "<field name=\"name\"" + set.arg("正規：[-ab]")),
         "name", "条件（高額）", notEvaluable("条件（高額）", "nameのデータが正規：[-ab]を含む")},
        // Processed columns and the reserved record numbers are what conditions may test.
        {"<record_selection logical_operator=\"or\"><field name=\"表示\"" + exists + "<field name=\"#ＤＢレコード番号\"" +
             exists + "</record_selection>" + processed.arg("name") + condition.arg("表示"),
         "", ""},
        // The output table's columns to write: a column no input has fails the run; one it does not
        // write, and the whole list without "field_mod", names nothing.
        {processed.arg("name"), "●在庫", "出力用表形式テキスト（変更フィールド名：在庫数）", QString(),
         table.arg("yes", "yes")},
        {processed.arg("name"), "", "", QString(), table.arg("yes", "no")},
        {processed.arg("name"), "", "", QString(), table.arg("no", "yes")},
    };
    const QString selected = app.Folder() + "selected.tsv";
    QString execution = exectest::ExecutionXml(app.Folder(), true);
    execution.insert(execution.indexOf("</execution>"), "<intermediate process=\"record_selection\" output=\"yes\" fname=\"" +
                                                             exectest::Escape(selected) + "\" encoding=\"Unicode\"/>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(selected);
        QFile::remove(app.Folder() + "out.txt");
        QFile::remove(app.Folder() + "table.tsv");
        QString withTable = execution;
        withTable.insert(withTable.indexOf("</execution>"), c.table);
        ASSERT_EQ(app.OpenKSX(exectest::WriteJob(app.Folder(), c.sections + withTable)), 0);
        app.Boxes().ScriptAnswers({});
        const qsizetype shown = app.Boxes().ShownTexts().size();
        CE60_Execution run(0);
        if (QByteArray(c.name).isEmpty()) {
            EXPECT_EQ(run.ExecProc(), 0);
            EXPECT_TRUE(QFile::exists(app.Folder() + "out.txt"));
            EXPECT_EQ(QFile::exists(app.Folder() + "table.tsv"), !c.table.isEmpty());
            EXPECT_EQ(app.Boxes().ShownTexts().size(), shown);
            continue;
        }
        EXPECT_NE(run.ExecProc(), 0);
        EXPECT_FALSE(QFile::exists(selected));
        EXPECT_FALSE(QFile::exists(app.Folder() + "table.tsv"));
        EXPECT_FALSE(QFile::exists(app.Folder() + "out.txt"));
        ASSERT_EQ(app.Boxes().ShownTexts().size(), shown + 1);
        EXPECT_EQ(app.Boxes().ShownTexts().last(), !c.message.isEmpty() ? c.message
                                                   : CStringTable::Load(1010).replace("XXXX", c.name).replace("YYYY", c.place));
    }
    // A test run neither extracts nor sorts: a missing column there does not hold it up.
    ASSERT_EQ(app.OpenKSX(exectest::WriteJob(app.Folder(), cases[0].sections + execution)), 0);
    CE11_UseRecord first("1");
    ASSERT_EQ(first.CheckFormat(), 0);
    CE60_Execution test(1, &first);
    EXPECT_EQ(test.ExecProc(), 0);
}

// A document the system will not store (here: larger than the process may write) fails the run
// with the document's name and the system's reason, and the earlier document stays.
TEST_F(ExecutionFixture, ADocumentThatCannotBeStoredFailsTheRunWithTheSystemsReason)
{
    SetOutputs(false, true, true);
    const QString templ = ptk.MakeDocument("big.ptk", {"前付", "本文"}, {QString(100000, u'あ')});
    ASSERT_FALSE(templ.isEmpty());
    Ex().m_pTemplateDoc->m_strFName = templ;
    const QString output = app.Folder() + "out.ptk";
    ASSERT_TRUE(WriteAllBytes(output, "earlier"));
    const int result = RunWithFileSizeLimit(200000, [] { return CE60_Execution(0).ExecProc(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(app.Boxes().ShownTexts(), QStringList{output + "\r\n" + CFileReason::Text(EFBIG)});
    EXPECT_EQ(ReadAllBytes(output), QByteArray("earlier"));
}
