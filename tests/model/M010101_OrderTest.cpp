#include "core/StringTable.h"
#include "model/M010101_Order.h"
#include "model/M01_FileProcess.h"
#include "tests/model/M0101_OrgDBFixture.h"

#include <QDateTime>

namespace {
QString Filled(int id, const QString& x, const QString& y = QString())
{
    return CStringTable::Load(id).replace(QStringLiteral("XXXX"), x).replace(QStringLiteral("YYYY"), y);
}

bool SetTime(const QString& path, const QDateTime& t)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(t, QFileDevice::FileModificationTime);
}
} // namespace

class OrderTest : public OrgDBFixture {
protected:
    // One input file of the document's element, read with the given settings.
    CM010101_Order& Order(const QString& path, int titleRec, int firstRec, const QString& format = "csv",
                          const QString& encoding = "自動選択")
    {
        ReadOrgDB(QStringLiteral("<org_db format=\"%1\" title_rec=\"%2\" first_rec=\"%3\"><order num=\"1\" fname=\"%4\" "
                                 "sheet=\"\" encoding=\"%5\"/></org_db>")
                      .arg(format)
                      .arg(titleRec)
                      .arg(firstRec)
                      .arg(path.toHtmlEscaped(), encoding));
        return *OrgDB().m_aOrder.front();
    }
};

TEST_F(OrderTest, TitleAndFirstRecordVariants)
{
    // Blank lines are no records; record 1 is "name,kind", 2 "a,1", 3 "b", 4 "c,3,extra".
    const QString path = WriteSjis("db.csv", "\r\nname,kind\r\n\r\na,1\r\nb\r\nc,3,extra\r\n");
    struct Case {
        int titleRec, firstRec;
        QStringList title;
        QList<QStringList> rows;
    };
    const QList<Case> cases = {
        {1, 2, {"name", "kind"}, {{"a", "1"}, {"b", ""}, {"c", "3"}}},
        {0, 1, {"列001", "列002"}, {{"name", "kind"}, {"a", "1"}, {"b", ""}, {"c", "3"}}},
        {0, 2, {"列001", "列002"}, {{"a", "1"}, {"b", ""}, {"c", "3"}}},
        // A title after the first data records cuts those records as well.
        {3, 1, {"b"}, {{"name"}, {"a"}, {"b"}, {"c"}}},
        // A title beyond the end: no title record, nothing cut or padded.
        {5, 2, {}, {{"a", "1"}, {"b"}, {"c", "3", "extra"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "title " << c.titleRec << " first " << c.firstRec);
        CM010101_Order& order = Order(path, c.titleRec, c.firstRec);
        ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
        EXPECT_EQ(Values(order.GetTitleRecord()), c.title);
        EXPECT_EQ(order.GetTitleRecord() == nullptr, c.title.isEmpty());
        EXPECT_EQ(Rows(order), c.rows);
        for (std::size_t i = 0; i < order.GetRecords().size(); ++i) {
            EXPECT_EQ(order.GetRecords()[i]->m_nDBRecNum, int(i + 1));
            EXPECT_EQ(order.GetRecords()[i]->m_nKind, CM010101_DBRecord::kOrgDB);
            EXPECT_EQ(order.GetRecords()[i]->m_pOwner, &order);
        }
    }
}

TEST_F(OrderTest, LineBreakInAQuotedValueBecomesTheLineBreakText)
{
    const QString path = WriteSjis("db.csv", "k,v\r\n1,\"one\r\ntwo\nthree\"\r\n");
    CM010101_Order& defaults = Order(path, 1, 2);
    ASSERT_EQ(defaults.LoadFile(CM010101_Order::kOpening), 0);
    EXPECT_EQ(Rows(defaults), QList<QStringList>({{"1", "one￥ｎtwo￥ｎthree"}}));

    // The style sheet's own "excel" element names another text.
    auto root = CXmlReader::Parse(QStringLiteral("<file_process><org_db format=\"csv\" title_rec=\"1\" first_rec=\"2\">"
                                                 "<order num=\"1\" fname=\"%1\"/></org_db><excel return=\"&lt;BR&gt;\"/>"
                                                 "</file_process>")
                                      .arg(path.toHtmlEscaped()));
    ASSERT_TRUE(root);
    ASSERT_EQ(m_doc.m_pFileProcess->OpenKSX(*root), 0);
    CM010101_Order& order = *OrgDB().m_aOrder.front();
    ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
    EXPECT_EQ(Rows(order), QList<QStringList>({{"1", "one<BR>two<BR>three"}}));
}

TEST_F(OrderTest, SizeInKilobytesAndLastWriteText)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (const auto& [bytes, kb] : QList<QPair<int, int>>{{500, 1}, {2047, 1}, {2048, 2}}) {
        SCOPED_TRACE(bytes);
        QByteArray text = "a,b\r\nx,";
        text += QByteArray(bytes - text.size(), 'y');
        const QString path = m_app.Folder() + "size.csv";
        ASSERT_TRUE(WriteAllBytes(path, text));
        ASSERT_TRUE(SetTime(path, when));
        CM010101_Order& order = Order(path, 1, 2);
        ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
        EXPECT_EQ(order.m_nSizeKB, kb);
        EXPECT_EQ(order.m_strLastWrite, "2026/03/04 05:06:07");
    }
}

TEST_F(OrderTest, ReadAgainOnlyAfterTheFileTimeChanged)
{
    const QString path = WriteSjis("db.csv", "k,v\r\n1,old\r\n");
    const QDateTime first(QDate(2026, 1, 1), QTime(10, 0, 0));
    ASSERT_TRUE(SetTime(path, first));
    CM010101_Order& order = Order(path, 1, 2);
    ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
    const CM010101_OrgDBRecord* kept = order.GetRecords().front();

    WriteSjis("db.csv", "k,v\r\n1,new\r\n");
    ASSERT_TRUE(SetTime(path, first));
    ASSERT_EQ(order.LoadFile(CM010101_Order::kReloading), 0);
    ASSERT_EQ(order.GetRecords().front(), kept);
    EXPECT_EQ(kept->GetValue(1), "old");

    ASSERT_TRUE(SetTime(path, first.addSecs(1)));
    ASSERT_EQ(order.LoadFile(CM010101_Order::kReloading), 0);
    EXPECT_EQ(Rows(order), QList<QStringList>({{"1", "new"}}));

    // A cleared stamp reads the file again whatever its time.
    WriteSjis("db.csv", "k,v\r\n1,newer\r\n");
    ASSERT_TRUE(SetTime(path, first.addSecs(1)));
    order.ClearStamp();
    ASSERT_EQ(order.LoadFile(CM010101_Order::kReloading), 0);
    EXPECT_EQ(Rows(order), QList<QStringList>({{"1", "newer"}}));
}

TEST_F(OrderTest, MissingFileMessagesByKindAndMode)
{
    const QString path = m_app.Folder() + "missing.csv";
    struct Case {
        QString format;
        int mode;
        int textId;
    };
    for (const Case& c : QList<Case>{{"csv", 0, 270}, {"csv", 1, 336}, {"xls", 0, 269}, {"xls", 1, 334}}) {
        SCOPED_TRACE(c.textId);
        ReadOrgDB(QStringLiteral("<org_db format=\"%1\" title_rec=\"1\" first_rec=\"2\"><order num=\"1\" fname=\"%2\" "
                                 "sheet=\"表\"/></org_db>")
                      .arg(c.format, path));
        EXPECT_EQ(OrgDB().m_aOrder.front()->LoadFile(c.mode), 1);
        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Shown().last(), Filled(c.textId, path, c.format == "xls" ? "表" : ""));
    }
}

TEST_F(OrderTest, DelimiterOfTheFormat)
{
    struct Case {
        QString format;
        short code;
        QByteArray text;
    };
    const QList<Case> cases = {{";", CM010101_Order::kOther, "a;b\r\n1;2\r\n"},
                               {"tsv", CM010101_Order::kTab, "a\tb\r\n1\t2\r\n"},
                               {"\\t", CM010101_Order::kOther, "a\tb\r\n1\t2\r\n"},
                               {"csv", CM010101_Order::kComma, "a,b\r\n1,2\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const QString path = m_app.Folder() + "db.txt";
        ASSERT_TRUE(WriteAllBytes(path, c.text));
        CM010101_Order& order = Order(path, 1, 2, c.format);
        EXPECT_EQ(OrgDB().m_nFormat, c.code);
        EXPECT_EQ(order.m_nFormat, c.code);
        ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
        EXPECT_EQ(Values(order.GetTitleRecord()), QStringList({"a", "b"}));
        EXPECT_EQ(Rows(order), QList<QStringList>({{"1", "2"}}));
    }
}

TEST_F(OrderTest, ChosenEncodingMustMatchTheFile)
{
    CM010101_Order& order = Order(TestDataPath("orgdb/books_sjis.csv"), 1, 2, "csv", "UTF-8");
    EXPECT_EQ(order.LoadFile(CM010101_Order::kOpening), 1);
    EXPECT_TRUE(order.GetRecords().empty());
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_TRUE(Shown().last().contains("books_sjis.csv"));
}

TEST_F(OrderTest, ExcelSheetAndMissingSheet)
{
    const QString book = TestDataPath("excel/sample.xls");
    ReadOrgDB(QStringLiteral("<org_db format=\"xls\" title_rec=\"1\" first_rec=\"2\"><order num=\"1\" fname=\"%1\" "
                             "sheet=\"Data\"/><order num=\"2\" fname=\"%1\" sheet=\"Nope\"/></org_db>")
                  .arg(book));
    CM010101_Order& data = *OrgDB().m_aOrder[0];
    ASSERT_EQ(data.LoadFile(CM010101_Order::kOpening), 0);
    EXPECT_EQ(Values(data.GetTitleRecord()), QStringList({"名前", "値", "日付"}));
    EXPECT_EQ(Rows(data), QList<QStringList>({{"りんご", "1.5", "2024/1/5"}, {"a￥ｎb", "42", ""}}));
    EXPECT_EQ(data.GetLabel(), book + "：Data");

    CM010101_Order& nope = *OrgDB().m_aOrder[1];
    EXPECT_EQ(nope.LoadFile(CM010101_Order::kOpening), 1);
    EXPECT_EQ(Shown().last(), Filled(269, book, "Nope"));
    // The work files are gone either way.
    EXPECT_TRUE(QDir(m_app.Folder() + "usr/work").entryList(QDir::Files).isEmpty());
}

TEST(DBRecordTest, OwnValuesAndLightFieldHandles)
{
    CM010101_DBRecord sample(CM010101_DBRecord::kSample);
    sample.AddField("x");
    sample.AddField(QString());
    sample.AddField("ｙ");
    ASSERT_EQ(sample.GetFieldCount(), 3);
    EXPECT_EQ(sample.GetField(2).GetValue(), "ｙ");
    EXPECT_EQ(sample.GetField(2).GetOwner(), &sample);
    EXPECT_TRUE(sample.GetValue(1).isEmpty());
    // Outside the record: an empty value, never a read past its end.
    EXPECT_TRUE(sample.GetFieldView(3).isEmpty());
    EXPECT_TRUE(sample.GetFieldView(-1).isEmpty());

    // Values in the text with small gaps stay slices; any other record is copied whole; a record
    // on a shared store takes its values along when it gets one more.
    const QString text = QStringLiteral("abc,\"de\",,f");
    CM010101_FieldStore store(text);
    const QString outside = QStringLiteral("zz");
    const QStringView t(text);
    const QList<QList<QStringView>> records = {
        {t.mid(0, 3), t.mid(5, 2), t.mid(9, 0), t.mid(10, 1)},  // abc|de||f
        {t.mid(10, 1), QStringView(outside), t.mid(0, 0)},     // f|zz|
        {t.mid(5, 2), t.mid(0, 1)},                            // going back: copied
        {},
    };
    const QList<QStringList> expected = {{"abc", "de", "", "f"}, {"f", "zz", ""}, {"de", "a"}, {}};
    std::vector<std::unique_ptr<CM010101_DBRecord>> built;
    for (const auto& values : records) {
        CM010101_FieldStore::Span span;
        ASSERT_TRUE(store.AddRecord(values.data(), int(values.size()), span));
        built.push_back(std::make_unique<CM010101_DBRecord>(CM010101_DBRecord::kOrgDB, &store, span, int(values.size())));
    }
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QStringList got;
        for (int f = 0; f < built[std::size_t(i)]->GetFieldCount(); ++f)
            got << built[std::size_t(i)]->GetValue(f);
        EXPECT_EQ(got, expected[i]);
    }
    built[1]->AddField("q");
    EXPECT_EQ(built[1]->GetValue(0) + built[1]->GetValue(1) + built[1]->GetValue(3), "fzzq");
    EXPECT_EQ(store.Count(), 9u);
}
