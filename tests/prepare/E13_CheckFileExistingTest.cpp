/*
 * Checks how CE13_CheckFileExisting finds the missing files a style sheet names and what it does
 * about them. A scripted service answers in place of the dialog and records each request, so the
 * tests can tell files that were asked about from files moved silently. The cases cover the order
 * and numbering of entries, the folder rule derived from one re-set file, the answers no and
 * cancel, and reporting when nobody can be asked. The last test runs the built executable on an
 * example job and reads its exit code and status file.
 */
#include "core/MissingFileService.h"
#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E13_CheckFileExisting.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Answers the missing-file question from a script and records what it was asked.
class CScriptedMissingFile : public CMissingFileService {
public:
    // Records the request first and then uses up one answer. With the script empty a default
    // answer is returned, so tests compare the number of requests to notice an unplanned question.
    SMissingFileAnswer AskMissingFile(const SMissingFileRequest& request) override
    {
        asked.append(request);
        return answers.isEmpty() ? SMissingFileAnswer{} : answers.takeFirst();
    }
    QList<SMissingFileAnswer> answers;
    QList<SMissingFileRequest> asked;
};

// Reads a status file as text. The two BOM bytes are skipped and the rest is counted in 16-bit
// units, so a file of 6 bytes holds (6 - 2) / 2 = 2 units. Without the BOM a marker text is
// returned, which makes the comparison fail readably.
QString StatusText(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith(CUtf16TextFile::Bom()))
        return QStringLiteral("<no FF FE>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

QString MissingText(const QString& ksx, const QString& label, const QString& path)
{
    // The three-argument form of arg replaces all places in one pass, so a percent sign with a
    // digit inside a path is not taken for a placeholder.
    return QStringLiteral("読み込み中KSX ファイル「%1」で\r\n使用しているデータ「%2」のファイル「%3」が見つかりません。")
        .arg(ksx, label, path);
}
} // namespace

class E13_CheckFileExisting : public ::testing::Test {
protected:
    // Install takes over the service, so m_pScript only borrows it and is of use only while the
    // service stays installed. The path given to the document is not created: it serves only as
    // the name shown in questions and messages.
    void SetUp() override
    {
        auto service = std::make_unique<CScriptedMissingFile>();
        m_pScript = service.get();
        CMissingFileService::Install(std::move(service));
        m_doc.m_strPathName = m_app.Folder() + "job.ksx";
    }
    // The installed service outlives a single fixture, so it is taken out here to keep one test's
    // script from answering in the next.
    void TearDown() override { CMissingFileService::Install(nullptr); }

    // Creates an empty file below the test folder; its full path.
    QString Touch(const QString& relative)
    {
        const QString path = m_app.Folder() + relative;
        // The parent folders must exist before the file can be written.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(WriteAllBytes(path, "x"));
        return path;
    }
    void AddOrder(const QString& path) { m_doc.m_pFileProcess->m_pOrgDB->AddOrder(path); }
    // Adds a table to the sort key with the zero-based index key, first creating the keys up to
    // it. Calls with the same index collect their tables in one field, which the numbering across
    // keys is tested with. The returned pointer stays valid when the vectors grow, since they hold
    // unique_ptrs.
    CM030101_ConversionTable* AddSortTable(int key, const QString& path)
    {
        auto& keys = m_doc.m_pSortKeys->m_aField;
        while (int(keys.size()) <= key)
            keys.push_back(std::make_unique<CM0301_Field>(m_doc.m_pSortKeys.get()));
        CM0301_Field* field = keys[std::size_t(key)].get();
        field->m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(field, path, 0));
        return field->m_aConversionTable.back().get();
    }
    // Makes a new field for every call, so two calls give two fields with one table each, unlike
    // AddSortTable.
    CM04020301_File* AddProcTable(const QString& path)
    {
        auto& fields = m_doc.m_pTextProcess->m_aNewField;
        fields.push_back(std::make_unique<CM0402_NewField>(m_doc.m_pTextProcess.get()));
        CM040203_ConversionTable* tables = fields.back()->m_pConversionTable.get();
        tables->m_aFile.push_back(std::make_unique<CM04020301_File>(tables, path, 0));
        return tables->m_aFile.back().get();
    }
    CM08_Execution& Execution() { return *m_doc.m_pExecution; }
    CM01_FileProcess& Files() { return *m_doc.m_pFileProcess; }

    CModelTestApp m_app;
    CKSX m_doc;
    CScriptedMissingFile* m_pScript = nullptr;
};

TEST_F(E13_CheckFileExisting, EntriesComeInTheirOrderWithKindsAndNumbers)
{
    // Nothing named: only the two sample documents, which pass without a question.
    {
        // The entries are collected by the constructor, so the document must be filled before the
        // check object is made.
        CE13_CheckFileExisting check(&m_doc);
        ASSERT_EQ(check.GetEntries().size(), 2u);
        EXPECT_EQ(check.GetEntries()[0]->m_nKind, 2);
        EXPECT_EQ(check.GetEntries()[1]->m_nKind, 3);
        EXPECT_EQ(check.ExecProc(), 0);
        EXPECT_TRUE(m_pScript->asked.isEmpty());
    }
    AddOrder("/gone/a.csv");
    AddOrder("/gone/b.csv");
    for (const char* t : {"/k1a.rep", "/k1b.rep"})
        AddSortTable(0, t);
    for (const char* t : {"/k2a.rep", "/k2b.rep", "/k2c.rep"})
        AddSortTable(1, t);
    AddProcTable("/p1.rep");
    Execution().m_pTestTemplateDoc->m_strFName = "/gone/test.ptk";
    Execution().m_pTemplateDoc->m_strFName = "/gone/main.ptk";
    struct Case {
        short testOutput, output;
        QList<short> tail; // the kinds after the processing table
    };
    // Each row switches the two outputs. A template is listed only when its own output is on: kind
    // 6 follows the test output and kind 7 the main output, although both names are set all the
    // time.
    for (const Case& c : QList<Case>{{0, 0, {}}, {1, 0, {6}}, {0, 1, {7}}, {1, 1, {6, 7}}}) {
        SCOPED_TRACE(testing::Message() << c.testOutput << c.output);
        // Must be set before the check object below is built, because its list already depends on
        // both switches.
        Execution().m_pTestOutputDoc->m_nOutput = c.testOutput;
        Execution().m_pOutputDoc->m_nOutput = c.output;
        CE13_CheckFileExisting check(&m_doc);
        QList<short> kinds;
        QList<int> numbers;
        for (const auto& entry : check.GetEntries()) {
            kinds << entry->m_nKind;
            numbers << check.GetFileNumber(*entry);
        }
        EXPECT_EQ(kinds, (QList<short>{1, 1, 2, 3, 4, 4, 4, 4, 4, 5} + c.tail));
        // The third table of the second key counts the first key's two before it.
        EXPECT_EQ(numbers.mid(0, 10), (QList<int>{1, 2, 0, 0, 1, 2, 3, 4, 5, 1}));
    }
}

TEST_F(E13_CheckFileExisting, OneReSetFileMovesTheLaterNamesOfItsFolder)
{
    struct Origin {
        const char* name;
        QString oldRoot; // the job folder the style sheet was made in, gone now
        QString sep;
        QString caseVariant;
    };
    const QString linuxOld = m_app.Folder() + "gone/";
    const QList<Origin> origins = {
        {"from Windows", "C:\\old\\", "\\", "c:\\old\\"},
        {"from Linux", linuxOld, "/", m_app.Folder() + "Gone/"},
    };
    const QString neu = m_app.Folder() + "new/";
    // These files make silent moves possible. db/d.rep is left out on purpose, so the rule finds a
    // target for it that does not exist. db/x.ptk is present, so only the different case of its
    // old path can keep it from moving.
    for (const char* f : {"db/a.csv", "db/b.csv", "db/x.ptk", "db/sub/c.rep", "table/t.rep", "table/u.rep", "table/tpl.ptk"})
        Touch("new/" + QString(f));
    for (const Origin& o : origins) {
        SCOPED_TRACE(o.name);
        m_doc.Clear();
        m_doc.Init();
        m_doc.m_strPathName = m_app.Folder() + "job.ksx";
        m_pScript->asked.clear();
        // Builds an old path with the separators of its origin, for example C:\old\db\a.csv. The
        // inner QString copy is needed because replace changes the string it is called on.
        auto old = [&](const QString& rel) { return o.oldRoot + QString(rel).replace("/", o.sep); };
        AddOrder(old("db/a.csv"));
        AddOrder(old("db/b.csv"));
        Files().m_pKSXAutoDoc->m_strFName = o.caseVariant + "db" + o.sep + "x.ptk";
        CM030101_ConversionTable* c = AddSortTable(0, old("db/sub/c.rep"));
        CM030101_ConversionTable* d = AddSortTable(0, old("db/d.rep"));
        CM04020301_File* t = AddProcTable(old("table/t.rep"));
        CM04020301_File* u = AddProcTable(old("table/u.rep"));
        Execution().m_pTestTemplateDoc->m_strFName = old("db/test.ptk");
        Execution().m_pTemplateDoc->m_strFName = old("table/tpl.ptk");
        Execution().m_pOutputDoc->m_nOutput = 1;
        // Four answers suffice for the eight missing names. The first yes maps the old db folder
        // to the new one and moves b.csv and c.rep unasked. The second yes replaces that rule with
        // one for table, which then moves u.rep and tpl.ptk.
        m_pScript->answers = {{CMissingFileService::kYes, neu + "db/a.csv"},
                              {CMissingFileService::kNo, {}},
                              {CMissingFileService::kNo, {}},
                              {CMissingFileService::kYes, neu + "table/t.rep"}};

        CE13_CheckFileExisting check(&m_doc);
        EXPECT_EQ(check.ExecProc(), 0);

        const auto& orders = Files().m_pOrgDB->m_aOrder;
        EXPECT_EQ(orders[0]->m_strFName, neu + "db/a.csv");
        EXPECT_EQ(orders[1]->m_strFName, neu + "db/b.csv");
        // The prefix test is case-sensitive: the variant is asked about and kept (いいえ).
        EXPECT_EQ(Files().m_pKSXAutoDoc->m_strFName, o.caseVariant + "db" + o.sep + "x.ptk");
        // The rule also reaches subfolders, and the rest of the path takes on the new separator:
        // sub\c.rep becomes sub/c.rep.
        EXPECT_EQ(c->m_strFName, neu + "db/sub/c.rep");
        EXPECT_EQ(d->m_strFName, old("db/d.rep")); // not in the new folder either: asked, kept
        EXPECT_EQ(t->m_strFName, neu + "table/t.rep");
        EXPECT_EQ(u->m_strFName, neu + "table/u.rep"); // by the second rule
        EXPECT_EQ(Execution().m_pTestTemplateDoc->m_strFName, old("db/test.ptk")); // output off
        EXPECT_EQ(Execution().m_pTemplateDoc->m_strFName, neu + "table/tpl.ptk");
        // Only the latest rule is left at the end, the one from the table folder.
        EXPECT_EQ(check.GetOldPrefix(), o.oldRoot + "table" + o.sep);
        EXPECT_EQ(check.GetNewPrefix(), neu + "table/");

        struct Asked {
            QString path;
            short kind;
            int number;
        };
        const QList<Asked> want = {{old("db/a.csv"), 1, 1},
                                   {o.caseVariant + "db" + o.sep + "x.ptk", 3, 0},
                                   {old("db/d.rep"), 4, 2},
                                   {old("table/t.rep"), 5, 1}};
        // Has to be an ASSERT, since the loop below indexes the recorded requests by the expected
        // count.
        ASSERT_EQ(m_pScript->asked.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            EXPECT_EQ(m_pScript->asked[i].missingPath, want[i].path);
            EXPECT_EQ(m_pScript->asked[i].kind, want[i].kind);
            EXPECT_EQ(m_pScript->asked[i].number, want[i].number);
            EXPECT_EQ(m_pScript->asked[i].ksxPath, m_doc.m_strPathName);
        }
        // The new names reach the file with the next save: the document is marked modified.
        EXPECT_TRUE(m_doc.m_bModified);
    }
}

TEST_F(E13_CheckFileExisting, TheRuleIsTheFoldersAroundTheSharedFileName)
{
    struct Case {
        QString oldPath, newPath, oldPrefix, newPrefix;
    };
    const QList<Case> cases = {
        {"C:\\data\\job\\db\\a.csv", "D:\\work\\db\\a.csv", "C:\\data\\job\\db\\", "D:\\work\\db\\"},
        {"C:\\data\\job\\db\\a.csv", "/home/u/db/a.csv", "C:\\data\\job\\db\\", "/home/u/db/"},
        {"/data/job/a.csv", "/x/a.csv", "/data/job/", "/x/"},
        {"/data/b.csv", "/x/a.csv", "", ""},     // no shared tail after a separator
        {"a.csv", "/x/a.csv", "", ""},           // the old path has no folder
        {"a", "/x/a", "", ""},                   // one character
        {"", "/x/a", "", ""},
    };
    CE13_CheckFileExisting check(&m_doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldPath.toStdString() + " -> " + c.newPath.toStdString());
        // Sets a rule that surely applies first. If SetRule merely returned on paths without a
        // common file name, /earlier/ and /rule/ would remain and the cases with empty prefixes
        // would fail.
        check.SetRule("/earlier/x", "/rule/x"); // every call replaces the rule
        check.SetRule(c.oldPath, c.newPath);
        EXPECT_EQ(check.GetOldPrefix(), c.oldPrefix);
        EXPECT_EQ(check.GetNewPrefix(), c.newPrefix);
    }

    // An empty result from ConvertPath means that the rule does not apply. Otherwise the part
    // after the old prefix is attached to the new one with its separators changed.
    check.SetRule("C:\\Old\\a.csv", "/New/a.csv");
    const QList<QPair<QString, QString>> paths = {
        {"C:\\Old\\sub\\y.rep", "/New/sub/y.rep"},
        {"c:\\old\\y.rep", ""}, // case-sensitive
        {"C:\\Old\\", ""},      // nothing after the prefix
        {"D:\\Old\\y.rep", ""},
    };
    for (const auto& [path, moved] : paths)
        EXPECT_EQ(check.ConvertPath(path), moved) << path.toStdString();
}

TEST_F(E13_CheckFileExisting, NoKeepsNamesAndCancelStopsTheOpening)
{
    AddOrder("/gone/a.csv");
    AddSortTable(0, "/gone/k.rep");
    AddProcTable("/gone/p.rep");

    // One no for each of the three kinds of entry. The sample documents have no names here and use
    // up no answer.
    m_pScript->answers = {{CMissingFileService::kNo, {}}, {CMissingFileService::kNo, {}}, {CMissingFileService::kNo, {}}};
    EXPECT_EQ(CE13_CheckFileExisting(&m_doc).ExecProc(), 0);
    EXPECT_EQ(m_pScript->asked.size(), 3);
    EXPECT_EQ(Files().m_pOrgDB->m_aOrder[0]->m_strFName, "/gone/a.csv");
    EXPECT_FALSE(m_doc.m_bModified); // nothing changed, nothing to save

    m_pScript->asked.clear();
    m_pScript->answers = {{CMissingFileService::kNo, {}}, {CMissingFileService::kCancel, {}}};
    EXPECT_EQ(CE13_CheckFileExisting(&m_doc).ExecProc(), CE13_CheckFileExisting::kCancelled); // no failure
    EXPECT_EQ(m_pScript->asked.size(), 2); // the entries after the cancel are not checked

    // A cancel in the progress window stops the check after the entry it came with, without failing.
    m_pScript->asked.clear();
    m_pScript->answers = {{CMissingFileService::kNo, {}}, {CMissingFileService::kNo, {}}};
    // The progress window must be open before the check starts for the cancel to reach it. Two
    // answers are ready but only one is used, and the result is 0 rather than kCancelled.
    m_app.Boxes().CancelProgressAtPump(1);
    m_app.ShowProgress("t", "t", 0, 12, 1);
    EXPECT_EQ(CE13_CheckFileExisting(&m_doc).ExecProc(), 0);
    EXPECT_EQ(m_pScript->asked.size(), 1);
    EXPECT_TRUE(m_app.CloseProgress());
}

TEST_F(E13_CheckFileExisting, WithoutAnyoneToAskTheFirstMissingFileIsReported)
{
    // A file that exists comes first, so the message must name the sort table behind it. The
    // missing processing table after that goes unreported, because the check ends at the first
    // missing file.
    const QString present = Touch("db/a.csv");
    AddOrder(present);
    AddSortTable(0, "/gone/k.rep");
    AddProcTable("/gone/p.rep");
    const QString text = MissingText(m_doc.m_strPathName, "ソート用変換テーブル", "/gone/k.rep");

    // Automatic mode: the status file gets the text; the question is never asked.
    m_app.SetAutoMode(true);
    m_app.m_strStatusFile = m_app.Folder() + "status.txt";
    EXPECT_EQ(CE13_CheckFileExisting(&m_doc).ExecProc(), 1);
    EXPECT_TRUE(m_pScript->asked.isEmpty());
    EXPECT_EQ(StatusText(m_app.m_strStatusFile), text + "\r\n");
    EXPECT_EQ(m_app.Boxes().ShownTexts(), QStringList{text});
    EXPECT_EQ(m_app.Boxes().ShownCaptions(), QStringList{"ZWT"});

    // Interactive without a dialog: the same message, and the opening stops.
    m_app.SetAutoMode(false);
    // From here on nobody can be asked even in interactive mode, and m_pScript must not be used
    // any more.
    CMissingFileService::Install(nullptr);
    EXPECT_EQ(CE13_CheckFileExisting(&m_doc).ExecProc(), 1);
    EXPECT_EQ(m_app.Boxes().ShownTexts(), QStringList({text, text}));
}

// The example job with a processing table moved away, run by the built executable.
TEST(E13_CheckFileExistingRun, AutomaticRunOnAJobWithAMovedTableExits101)
{
    if (!QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    ASSERT_TRUE(home.IsValid());
    const QString examples = QStringLiteral(ZWT_SOURCE_DIR "/examples");
    QFile in(examples + "/catalogue.ksx.in");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString homePath = home.Path();
    homePath.chop(1);
    const QString moved = home.FilePath("moved/価格.txt");
    // The replacements depend on their order. The path of the one table has to be exchanged before
    // the general @EXAMPLES@, otherwise its pattern would no longer be found and the job would use
    // the table that exists.
    const QString text = QString::fromUtf8(in.readAll())
                             .replace("@EXAMPLES@/tables/価格.txt", moved)
                             .replace("@EXAMPLES@", examples)
                             .replace("@ZWT_HOME@", homePath);
    const QString ksx = home.FilePath("usr/work/catalogue.ksx");
    ASSERT_TRUE(WriteAllBytes(ksx, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text)));
    const QString status = home.FilePath("usr/work/status.txt");

    // The moved table is never created, so the automatic run has to end with exit code 101 and
    // leave the same message in the status file.
    EXPECT_EQ(RunZwt(home.Path(), {"/auto", ksx, "/s:" + status}).exitCode, 101);
    EXPECT_EQ(StatusText(status), MissingText(ksx, "加工用変換テーブル", moved) + "\r\n");
}
