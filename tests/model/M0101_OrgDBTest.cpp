#include "core/StringTable.h"
#include "core/UiServices.h"
#include "model/M010101_Order.h"
#include "model/OrgDBViewValues.h"
#include "platform/Utf16TextFile.h"
#include "tests/model/M0101_OrgDBFixture.h"

#include <QDateTime>

namespace {
QString Filled(int id, const QString& x = QString(), const QString& y = QString())
{
    return CStringTable::Load(id).replace(QStringLiteral("XXXX"), x).replace(QStringLiteral("YYYY"), y);
}

QString OrgDBXml(int titleRec, const QStringList& paths, const QString& format = "csv")
{
    QString xml = QStringLiteral("<org_db format=\"%1\" title_rec=\"%2\" first_rec=\"%3\">")
                      .arg(format)
                      .arg(titleRec)
                      .arg(titleRec > 0 ? 2 : 1);
    for (qsizetype i = 0; i < paths.size(); ++i)
        xml += QStringLiteral("<order num=\"%1\" fname=\"%2\" sheet=\"\" encoding=\"自動選択\"/>")
                   .arg(i + 1)
                   .arg(paths[i].toHtmlEscaped());
    return xml + QStringLiteral("</org_db>");
}

bool SetTime(const QString& path, const QDateTime& t)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(t, QFileDevice::FileModificationTime);
}
} // namespace

class OrgDBTest : public OrgDBFixture {
protected:
    QStringList Files()
    {
        QStringList files;
        for (const auto& o : OrgDB().m_aOrder)
            files << o->GetFName();
        return files;
    }
    // The document saved as the style sheet of an automatic run with a status file; its path.
    QString SaveForAutomaticRun()
    {
        const QString ksx = m_app.Folder() + "job.ksx";
        EXPECT_EQ(m_doc.Save(ksx), 0);
        m_app.SetAutoMode(true);
        m_app.m_strStatusFile = m_app.Folder() + "status.txt";
        return ksx;
    }
    QString StatusText()
    {
        const QByteArray status = ReadAllBytes(m_app.m_strStatusFile);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(status.constData() + 2), status.size() / 2 - 1);
    }
};

TEST_F(OrgDBTest, InputFilesInDifferentEncodingsLoadIntoTheWorkingOrder)
{
    const QString sjis = TestDataPath("orgdb/books_sjis.csv");
    const QString utf16 = TestDataPath("orgdb/books_utf16.tsv");
    // One element format for both files: the TAB file is named with its own reader settings.
    ReadOrgDB(QStringLiteral("<org_db format=\"csv\" title_rec=\"1\" first_rec=\"2\">"
                             "<order num=\"1\" fname=\"%1\" sheet=\"\" encoding=\"シフトJIS\"/>"
                             "<order num=\"2\" fname=\"%2\" sheet=\"\" encoding=\"Unicode\"/></org_db>")
                  .arg(sjis, utf16));
    OrgDB().m_aOrder[1]->m_nFormat = CM010101_Order::kTab;
    SetFields({{"書名", 1}, {"著者", 2}, {"価格", 0}});

    EXPECT_EQ(OrgDB().LoadOrgDB(0), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join("|").toStdString();
    ASSERT_EQ(Files(), QStringList({sjis, utf16}));
    QList<QStringList> all;
    QList<int> numbers;
    for (const CM010101_OrgDBRecord r : OrgDB().GetAllRecords()) {
        all << Values(r);
        numbers << r.GetDBRecNum();
    }
    EXPECT_EQ(all, QList<QStringList>({{"吾輩は猫である", "夏目漱石", "500"},
                                       {"坊っちゃん, 新版", "夏目 \"漱石\"", "450"},
                                       {"羅生門", "芥川龍之介", "300"},
                                       {"鼻", "芥川龍之介", "280"}}));
    EXPECT_EQ(numbers, QList<int>({1, 2, 1, 2}));
    EXPECT_EQ(FieldNames(), QStringList({"書名", "著者", "価格"}));
}

TEST_F(OrgDBTest, ElementReadsAndWritesItsSettingsAndFiles)
{
    ReadOrgDB("<org_db format=\";\" title_rec=\"0\" first_rec=\"3\"><!--c--><order num=\"1\" fname=\"a.txt\" "
              "sheet=\"\" encoding=\"UTF-8N\"/><other/><order num=\"7\" fname=\"b.xls\" sheet=\"S\" encoding=\"?\"/>"
              "</org_db>");
    EXPECT_EQ(OrgDB().m_nFormat, CM010101_Order::kOther);
    ASSERT_EQ(OrgDB().m_aOrder.size(), 2u);
    EXPECT_EQ(OrgDB().m_aOrder[1]->m_nTitleRec, 0);
    EXPECT_EQ(OrgDB().m_aOrder[1]->m_nFirstRec, 3);
    EXPECT_EQ(OrgDB().m_aOrder[1]->m_strDelimiter, ";");

    CXmlElement saved(QStringLiteral("org_db"));
    ASSERT_EQ(OrgDB().Save(saved), 0);
    using A = QList<CXmlElement::AttributePair>;
    EXPECT_EQ(saved.Attributes(), A({{"format", ";"}, {"title_rec", "0"}, {"first_rec", "3"}}));
    const auto orders = saved.Elements();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]->Attributes(), A({{"num", "1"}, {"fname", "a.txt"}, {"sheet", ""}, {"encoding", "UTF-8N"}}));
    EXPECT_EQ(orders[1]->Attributes(), A({{"num", "7"}, {"fname", "b.xls"}, {"sheet", "S"}, {"encoding", "自動選択"}}));

    // A format with a name writes that name and keeps it as its delimiter text.
    OrgDB().m_nFormat = CM010101_Order::kExcel;
    CXmlElement excel(QStringLiteral("org_db"));
    ASSERT_EQ(OrgDB().Save(excel), 0);
    EXPECT_EQ(excel.Attribute("format"), "xls");
    EXPECT_EQ(OrgDB().m_strDelimiter, "xls");

    OrgDB().AddOrder("/x/new.csv");
    EXPECT_EQ(OrgDB().m_aOrder.back()->m_nNum, 3);
    EXPECT_EQ(OrgDB().m_aOrder.back()->m_nFormat, CM010101_Order::kExcel);
}

TEST_F(OrgDBTest, CommandLineFilesReplaceTheFirstInputFiles)
{
    ReadOrgDB(OrgDBXml(1, {"/a.csv", "/b.csv", "/c.csv"}));
    m_app.m_aInputFiles = {"/x.csv", "/y.csv"};
    EXPECT_EQ(OrgDB().SetCommandLineParameter(), 0);
    EXPECT_EQ(Files(), QStringList({"/a.csv", "/b.csv", "/c.csv"})) << "interactive mode leaves the files";

    m_app.SetAutoMode(true);
    m_app.m_aInputFiles = {"/1.csv", "/2.csv", "/3.csv", "/4.csv"};
    EXPECT_EQ(OrgDB().SetCommandLineParameter(), 1);
    EXPECT_EQ(Shown().last(), Filled(346));
    EXPECT_EQ(Files(), QStringList({"/a.csv", "/b.csv", "/c.csv"}));

    m_app.m_aInputFiles = {"/x.csv", "/y.csv"};
    EXPECT_EQ(OrgDB().SetCommandLineParameter(), 0);
    EXPECT_EQ(Files(), QStringList({"/x.csv", "/y.csv"}));
    EXPECT_EQ(OrgDB().m_aOrder[1]->m_nNum, 2);
}

TEST_F(OrgDBTest, EachRefusedFileGivesItsMessageAndKeepsItsPlace)
{
    struct Case {
        const char* name;
        QString text;
        int titleRec;
        bool autoMode;
        QList<int> answers;
        int textId;
        bool withLabel;
        QString y;
    };
    const QList<Case> cases = {
        {"empty", "", 1, false, {}, 235, true, ""},
        {"blank lines only", "\r\n\r\n", 0, false, {}, 235, true, ""},
        {"one column", "a\r\n1\r\n", 1, false, {}, 132, true, ""},
        {"one column, no title", "1\r\n2\r\n", 0, false, {}, 132, true, ""},
        {"title beyond the end", "a,b\r\n1,2\r\n", 5, false, {}, 233, true, ""},
        {"no names", ",\r\n1,2\r\n", 1, false, {}, 225, true, ""},
        {"same name", ",a,,b,a\r\n1,2,3,4,5\r\n", 1, false, {}, 227, true, "a"},
        {"order changed, automatic", "b,a\r\n1,2\r\n", 1, true, {}, 296, true, ""},
        {"order changed, No", "b,a\r\n1,2\r\n", 1, false, {MessageAnswer::kNo}, 134, true, ""},
        {"used column gone, automatic", "x,b\r\n1,2\r\n", 1, true, {}, 297, true, "a"},
        {"used columns gone, Cancel", "x,y\r\n1,2\r\n", 1, false, {MessageAnswer::kCancel}, 136, true, "a、b"},
        {"no title, other column count", "1,2,3\r\n", 0, false, {}, 348, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.Clear();
        m_doc.Init();
        m_app.SetAutoMode(c.autoMode);
        const QString path = WriteSjis("db.csv", c.text);
        ReadOrgDB(OrgDBXml(c.titleRec, {path}));
        // Two columns, "b" used only where the case names both as missing.
        const int b = c.y.contains(u'b') ? 2 : 0;
        SetFields(c.titleRec > 0 ? QList<QPair<QString, int>>{{"a", 1}, {"b", b}}
                                 : QList<QPair<QString, int>>{{"列001", 1}, {"列002", 0}});
        m_app.Boxes().ScriptAnswers(c.answers);
        const qsizetype before = Shown().size();

        EXPECT_EQ(OrgDB().LoadOrgDB(0), 1);
        EXPECT_EQ(Files(), QStringList{path});
        ASSERT_EQ(Shown().size(), before + 1);
        EXPECT_EQ(Shown().last(), Filled(c.textId, c.withLabel ? path : QString(), c.y));
        EXPECT_EQ(FieldNames().size(), 2);
        EXPECT_FALSE(m_doc.m_bModified);
    }
}

// A file refused when the style sheet opens stays in the job: a save keeps it, the reopened
// style sheet refuses it again, and every reload before a run or test reports it until it is mended.
TEST_F(OrgDBTest, ARefusedFileIsKeptThroughSaveAndReopenAndReportedAtTheNextRun)
{
    const QString good = WriteSjis("good.csv", "a,b\r\n1,2\r\n");
    const QString wide = WriteSjis("wide.csv", "a,b,c\r\n1,2,3\r\n");
    const QString gone = m_app.Folder() + "gone.csv";
    const QString also = WriteSjis("also.csv", "a,b\r\n3,4\r\n");
    ReadOrgDB(OrgDBXml(1, {good, wide, gone, also}));
    SetFields({{"a", 1}, {"b", 2}});

    EXPECT_EQ(OrgDB().LoadOrgDB(0), 1);
    // One box for the reading, "not found", never "removed".
    const QStringList refused = {Filled(348, wide) + "\r\n\r\n" + Filled(336, gone)};
    EXPECT_EQ(Shown(), refused);
    EXPECT_EQ(Files(), QStringList({good, wide, gone, also}));

    const QString ksx = m_app.Folder() + "job.ksx";
    ASSERT_EQ(m_doc.Save(ksx), 0);
    CKeepMissingFileNames::Installed keepNames; // the user keeps the missing file's name
    ASSERT_EQ(m_app.OpenKSX(ksx), 0); // interactively the open goes on after the messages
    EXPECT_EQ(Shown().mid(1), refused);
    CM0101_OrgDB& reopened = *m_app.GetDocument()->m_pFileProcess->m_pOrgDB;
    ASSERT_EQ(reopened.m_aOrder.size(), 4u);
    EXPECT_EQ(reopened.m_aOrder[1]->GetFName(), wide);
    EXPECT_EQ(reopened.m_aOrder[2]->GetFName(), gone);

    EXPECT_EQ(reopened.ReloadOrgDB(), 1);
    EXPECT_EQ(Shown().last(), Filled(348, wide));
    WriteSjis("wide.csv", "a,b\r\n5,6\r\n");
    EXPECT_EQ(reopened.ReloadOrgDB(), 1);
    EXPECT_EQ(Shown().last(), Filled(336, gone));
    WriteSjis("gone.csv", "a,b\r\n7,8\r\n");
    EXPECT_EQ(reopened.ReloadOrgDB(), 0);
    EXPECT_EQ(reopened.GetRecordCount(), 4u);
}

// A later file that lacks a used column is named with the column, in the window as in automatic
// mode, wherever it stands, also after a first file that is missing or refused (only the first
// may rename or reorder the columns); one whose columns differ otherwise keeps 348. The window shows
// the refusals of one reading in one box, the first first.
TEST_F(OrgDBTest, ALaterFileLackingAUsedColumnIsNamedWithTheColumn)
{
    const QString good = WriteSjis("good.csv", "a,b,c\r\n1,2,3\r\n");
    const QString lacking = WriteSjis("lacking.csv", "a,x,c\r\n1,2,3\r\n");
    const QString unused = WriteSjis("unused.csv", "a,b,x\r\n1,2,3\r\n");
    const QString reordered = WriteSjis("reordered.csv", "c,b,a\r\n1,2,3\r\n");
    const QString gone = m_app.Folder() + "gone.csv";
    const struct {
        const char* name;
        bool autoMode;
        QStringList files;
        QStringList shown;
        QList<int> answers = {};
        QString reloaded = {}; // the reload's message where it is not the first shown
    } cases[] = {
        {"second, automatic", true, {good, lacking}, {Filled(297, lacking, "b")}},
        {"second, window", false, {good, lacking}, {Filled(297, lacking, "b")}},
        {"third, window", false, {good, good, lacking}, {Filled(297, lacking, "b")}},
        {"second, unused column gone", true, {good, unused, lacking}, {Filled(348, unused), Filled(297, lacking, "b")}},
        {"after a missing first, window", false, {gone, lacking}, {Filled(336, gone) + "\r\n\r\n" + Filled(297, lacking, "b")},
         {}, Filled(336, gone)},
        {"after a refused first, window", false, {lacking, lacking},
         {Filled(136, lacking, "b"), Filled(297, lacking, "b") + "\r\n\r\n" + Filled(297, lacking, "b")},
         {MessageAnswer::kCancel}, Filled(297, lacking, "b")},
        {"reordered after a missing first, window", false, {gone, reordered},
         {Filled(336, gone) + "\r\n\r\n" + Filled(348, reordered)}, {}, Filled(336, gone)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.Clear();
        m_doc.Init();
        m_app.SetAutoMode(c.autoMode);
        ReadOrgDB(OrgDBXml(1, c.files));
        SetFields({{"a", 1}, {"b", 2}, {"c", 0}});
        m_app.Boxes().ScriptAnswers(c.answers);
        const qsizetype before = Shown().size();
        EXPECT_EQ(OrgDB().LoadOrgDB(0), 1);
        EXPECT_EQ(Shown().mid(before), c.shown);
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(FieldNames(), QStringList({"a", "b", "c"}));
        // Every reload before a run names it again.
        EXPECT_EQ(OrgDB().ReloadOrgDB(), 1);
        EXPECT_EQ(Shown().last(), c.reloaded.isEmpty() ? c.shown.front() : c.reloaded);
    }
}

// The conversion of parameter files reads quietly and takes another layout.
TEST_F(OrgDBTest, AQuietLoadTakesALaterFileOfAnotherLayout)
{
    const QString good = WriteSjis("good.csv", "a,b\r\n1,2\r\n");
    const QString wide = WriteSjis("wide.csv", "a,b,c\r\n1,2,3\r\n");
    ReadOrgDB(OrgDBXml(1, {good, wide}));
    SetFields({{"a", 1}, {"b", 2}});
    EXPECT_EQ(OrgDB().LoadOrgDB(1), 0);
    EXPECT_EQ(Files(), QStringList({good, wide}));
}

// はい to the new column order changes the definitions: the style sheet is modified, so the save
// question at closing keeps them.
TEST_F(OrgDBTest, AcceptedNewColumnOrderBecomesTheFieldDefinitions)
{
    const QString path = WriteSjis("db.csv", "c,b,a,d\r\n1,2,3,4\r\n");
    ReadOrgDB(OrgDBXml(1, {path}));
    SetFields({{"a", 1}, {"b", 0}, {"c", 2}});
    Fields().m_aOrder[0]->m_aLayout = {2};
    Fields().m_aOrder[1]->m_aLayout = {3};
    Fields().m_aOrder[2]->m_aLayout = {1};
    m_app.Boxes().ScriptAnswers({MessageAnswer::kYes});

    ASSERT_FALSE(m_doc.m_bModified);

    EXPECT_EQ(OrgDB().LoadOrgDB(0), 0);
    EXPECT_EQ(Shown(), QStringList({Filled(134, path)}));
    EXPECT_TRUE(m_doc.m_bModified);
    ASSERT_EQ(FieldNames(), QStringList({"c", "b", "a", "d"}));
    const auto& defs = Fields().m_aOrder;
    EXPECT_EQ(defs[0]->m_nKSX, 2);
    EXPECT_EQ(defs[0]->m_aLayout, QList<int>({1}));
    EXPECT_EQ(defs[1]->m_nKSX, 0);
    EXPECT_TRUE(defs[1]->m_aLayout.isEmpty());
    EXPECT_EQ(defs[2]->m_nKSX, 1);
    EXPECT_EQ(defs[2]->m_aLayout, QList<int>({2}));
    for (std::size_t i = 0; i < defs.size(); ++i)
        EXPECT_EQ(defs[i]->m_nNum, int(i + 1));
    EXPECT_EQ(Files(), QStringList({path}));
}

TEST_F(OrgDBTest, ReloadReadsChangedFilesAndAFailureIsTriedAgain)
{
    const QString path = WriteSjis("db.csv", "a,b\r\n1,2\r\n");
    const QDateTime t(QDate(2026, 5, 1), QTime(8, 0, 0));
    ASSERT_TRUE(SetTime(path, t));
    ReadOrgDB(OrgDBXml(1, {path}));
    SetFields({{"a", 1}, {"b", 2}});
    ASSERT_EQ(OrgDB().LoadOrgDB(0), 0);
    EXPECT_FALSE(m_doc.m_bModified); // the columns as the definitions have them

    WriteSjis("db.csv", "a,b,c\r\n1,2,3\r\n");
    ASSERT_TRUE(SetTime(path, t));
    EXPECT_EQ(OrgDB().ReloadOrgDB(), 0) << "same time: not read";
    ASSERT_TRUE(SetTime(path, t.addSecs(60)));
    EXPECT_EQ(OrgDB().ReloadOrgDB(), 1);
    EXPECT_EQ(OrgDB().ReloadOrgDB(), 1) << "the failed file is read again";
    EXPECT_EQ(Shown(), QStringList({Filled(348, path), Filled(348, path)}));
    EXPECT_EQ(Files(), QStringList({path}));

    WriteSjis("db.csv", "a,b\r\n5,6\r\n");
    ASSERT_TRUE(SetTime(path, t.addSecs(60)));
    EXPECT_EQ(OrgDB().ReloadOrgDB(), 0);
    EXPECT_EQ(Values(OrgDB().GetAllRecords().front()), QStringList({"5", "6"}));

    QFile::remove(path);
    EXPECT_EQ(OrgDB().ReloadOrgDB(), 1);
    EXPECT_EQ(Shown().last(), Filled(336, path));
}

TEST_F(OrgDBTest, CancelKeepsTheFilesReadBeforeIt)
{
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << WriteSjis(QStringLiteral("db%1.csv").arg(i), "a,b\r\n1,2\r\n");
    ReadOrgDB(OrgDBXml(1, paths));
    SetFields({{"a", 1}, {"b", 2}});
    m_app.Boxes().CancelProgressAtPump(2);
    m_app.ShowProgress("t", "x", 0, 12, 1);
    EXPECT_EQ(OrgDB().LoadOrgDB(0), 0);
    EXPECT_EQ(Files(), paths.mid(0, 2));
    m_app.CloseProgress();
}

TEST_F(OrgDBTest, AutomaticOpenAppliesInputFilesAndFailsOnARefusedFile)
{
    const QString good = WriteSjis("good.csv", "a,b\r\n1,2\r\n");
    const QString bad = WriteSjis("bad.csv", "a,b,c\r\n1,2,3\r\n");
    const QString other = WriteSjis("other.csv", "a,b\r\n7,8\r\n");
    ReadOrgDB(OrgDBXml(1, {good, bad}));
    SetFields({{"a", 1}, {"b", 2}});
    const QString ksx = SaveForAutomaticRun();
    EXPECT_EQ(m_app.OpenKSX(ksx), 1);
    EXPECT_EQ(StatusText(), Filled(348, bad) + "\r\n");

    m_app.m_aInputFiles = {other};
    ASSERT_EQ(m_app.OpenKSX(ksx), 0);
    const CM0101_OrgDB& opened = *m_app.GetDocument()->m_pFileProcess->m_pOrgDB;
    ASSERT_EQ(opened.m_aOrder.size(), 1u);
    EXPECT_EQ(opened.m_aOrder[0]->GetFName(), other);
    EXPECT_EQ(Values(opened.GetAllRecords().front()), QStringList({"7", "8"}));

    m_app.m_aInputFiles = {other, good, bad};
    EXPECT_EQ(m_app.OpenKSX(ksx), 1);
}

// Input files whose columns changed (a column added, a used one removed or renamed, two swapped),
// over two and three inputs, in automatic mode: the first file may not change the definitions (296,
// 297), a later one is measured against them (297 for a used column it lacks, else 348). Each
// refusal goes to standard error in turn, and the status names the first refused file first, with
// those after it following, a blank line between, never in its place.
TEST_F(OrgDBTest, ChangedInputsKeepTheFirstRefusalFirstInTheStatus)
{
    enum Change { kSame, kAdd, kRemove, kRename, kSwap };
    const char* const titles[] = {"a,b,c", "a,b,c,d", "a,c", "a,x,c", "b,a,c"}; // by Change
    const auto refusal = [](Change change, bool first, const QString& path) {
        switch (change) {
        case kAdd:
        case kSwap:
            return first ? Filled(296, path) : Filled(348, path);
        case kRemove:
        case kRename:
            return Filled(297, path, "b");
        default:
            return QString();
        }
    };
    const QList<QList<Change>> cases = {
        {kRemove, kRemove}, {kRename, kRename}, {kAdd, kRemove},  {kRemove, kAdd},   {kAdd, kAdd},
        {kSwap, kSame},     {kSame, kRemove},   {kSame, kSame},   {kSame, kAdd},
        {kRemove, kRename, kAdd},   {kSame, kRemove, kRename}, {kRename, kRename, kRename}, {kSwap, kAdd, kRemove},
        {kAdd, kSame, kSame},       {kSame, kSame, kRename},   {kSame, kSwap, kSame},       {kAdd, kRemove, kSame},
    };
    for (const QList<Change>& changes : cases) {
        QStringList files, expected;
        std::string trace;
        for (qsizetype i = 0; i < changes.size(); ++i) {
            files << WriteSjis(QStringLiteral("in%1.csv").arg(i + 1), titles[changes[i]] + QStringLiteral("\r\n1,2,3\r\n"));
            if (const QString message = refusal(changes[i], i == 0, files.last()); !message.isEmpty())
                expected << message;
            trace += std::string(i > 0 ? "/" : "") + titles[changes[i]];
        }
        SCOPED_TRACE(trace);
        m_doc.Clear();
        m_doc.Init();
        ReadOrgDB(OrgDBXml(1, files));
        SetFields({{"a", 1}, {"b", 2}, {"c", 3}});
        const QString ksx = SaveForAutomaticRun();
        QFile::remove(m_app.m_strStatusFile);
        const qsizetype before = Shown().size();
        EXPECT_EQ(m_app.OpenKSX(ksx), expected.isEmpty() ? 0 : 1);
        EXPECT_EQ(Shown().mid(before), expected);
        if (!expected.isEmpty()) {
            EXPECT_EQ(StatusText(), expected.join("\r\n\r\n") + "\r\n");
        }
    }
}

// The window, reading the style sheet again: いいえ to the first file's new column order refuses it,
// and a refusal that follows comes after it in one box, the first cause first, never in a box of
// its own; without a refusal after it, the answer was the whole story and no box follows.
TEST_F(OrgDBTest, InTheWindowTheRefusalsOfOneReadingComeAsOneBoxTheFirstCauseFirst)
{
    const QString first = WriteSjis("first.csv", "a,b,c\r\n1,2,3\r\n");
    const QString second = WriteSjis("second.csv", "a,b,c\r\n4,5,6\r\n");
    const QString same = WriteSjis("same.csv", "a,b\r\n4,5\r\n");
    const QString renamed = WriteSjis("renamed.csv", "a,x\r\n4,5\r\n");
    const struct {
        const char* what;
        QStringList files;
        QStringList shown;
    } cases[] = {
        {"a second file that gained the column too", {first, second},
         {Filled(134, first), Filled(296, first) + "\r\n\r\n" + Filled(348, second)}},
        {"a second file that lacks a used column", {first, renamed},
         {Filled(134, first), Filled(296, first) + "\r\n\r\n" + Filled(297, renamed, "b")}},
        {"a second file as the definitions have it", {first, same}, {Filled(134, first)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_doc.Clear();
        m_doc.Init();
        ReadOrgDB(OrgDBXml(1, c.files));
        SetFields({{"a", 1}, {"b", 2}});
        m_app.Boxes().ScriptAnswers({MessageAnswer::kNo});
        const qsizetype before = Shown().size();
        EXPECT_EQ(OrgDB().LoadOrgDB(0), 1);
        EXPECT_EQ(Shown().mid(before), c.shown);
        EXPECT_EQ(m_app.Boxes().ShownCaptions().last(), CStringTable::Load(133));
    }
}

// A damaged workbook is reported as such; "not found, removed from the list" must not follow and
// take its place in the status file. A sound legacy workbook that the legacy library fails on (a
// code page it does not know, which a workbook of Unicode texts never uses) is named as one the
// program cannot read, with the way on, never as damaged.
TEST_F(OrgDBTest, ADamagedWorkbookKeepsItsOwnMessage)
{
    QByteArray unknownCodePage = ReadAllBytes(TestDataPath("excel/sample.xls"));
    const qsizetype codePage = unknownCodePage.indexOf(QByteArray("\x42\x00\x02\x00\xb0\x04", 6)); // CODEPAGE 1200
    ASSERT_GT(codePage, 0);
    unknownCodePage.replace(codePage + 4, 2, QByteArray("\xe9\xfd", 2)); // 65001
    const struct {
        const char* name;
        QByteArray bytes;
        int message;
    } cases[] = {
        {"damaged.xlsx", "PK\x03\x04 not a workbook", 4512},
        {"damaged.xls", "PK\x03\x04 not a workbook", 4512},
        {"codepage.xls", unknownCodePage, 4516},
    };
    for (const auto& c : cases) {
        const QString book = m_app.Folder() + c.name;
        ASSERT_TRUE(WriteAllBytes(book, c.bytes));
        ReadOrgDB(OrgDBXml(1, {book}, "xls"));
        OrgDB().m_aOrder[0]->m_strSheet = "Data";
        m_app.SetAutoMode(true);
        m_app.m_strStatusFile = m_app.Folder() + "status.txt";
        const qsizetype shown = m_app.Boxes().ShownTexts().size();
        EXPECT_EQ(OrgDB().LoadOrgDB(1), 1);
        ASSERT_EQ(m_app.Boxes().ShownTexts().size(), shown + 1);
        const QString expected = Filled(c.message, book, "Data");
        EXPECT_EQ(m_app.Boxes().ShownTexts().last(), expected);
        const QByteArray status = ReadAllBytes(m_app.m_strStatusFile);
        EXPECT_EQ(status, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(expected + "\r\n"));
    }
}

// The view lists some own files and an addition: the list is taken in its order, the addition
// moves in, the own file left out goes, and the view no longer owns anything.
TEST_F(OrgDBTest, SetFromViewTakesTheViewsListAndOwnsEveryFileOnce)
{
    ReadOrgDB(OrgDBXml(1, {"/a.csv", "/b.csv", "/c.csv"}));
    SOrgDBViewValues view;
    view.format = CM010101_Order::kTab;
    view.delimiter = QStringLiteral("tsv");
    view.titleRec = 0;
    view.firstRec = 3;
    view.additions.push_back(std::make_unique<CM010101_Order>(nullptr, "/n.csv", QString(), 0, CM010101_Order::kTab,
                                                              "tsv", 0, 3, true));
    CM010101_Order* added = view.additions.back().get();
    view.files = {OrgDB().m_aOrder[2].get(), added, OrgDB().m_aOrder[0].get()};
    OrgDB().SetFromView(view);
    EXPECT_EQ(Files(), QStringList({"/c.csv", "/n.csv", "/a.csv"}));
    EXPECT_TRUE(view.additions.empty());
    EXPECT_EQ(OrgDB().m_aOrder[1].get(), added);
    EXPECT_EQ(added->m_pOwner, &OrgDB());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OrgDB().m_aOrder[size_t(i)]->m_nNum, i + 1);
    EXPECT_EQ(OrgDB().m_nFormat, CM010101_Order::kTab);
    EXPECT_EQ(OrgDB().m_nTitleRec, 0);
    EXPECT_EQ(OrgDB().m_nFirstRec, 3);
}
