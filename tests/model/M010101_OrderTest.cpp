/*
 * Checks how one input file, delimited text or an Excel sheet, is loaded into numbered records,
 * and how the field store behind such records keeps their values. An OrderTest case feeds settings
 * as XML through the fixture, calls LoadFile and compares the title, the rows or the recorded
 * message boxes. LoadFile gives 0 on success and 1 on failure. The FieldStoreTest cases skip files
 * and hand views or single values straight to a store or a sample record. Settings must be read
 * before a load, and a file's time set after its last write.
 */
#include "core/ReadExcelFile.h"
#include "core/StringTable.h"
#include "model/M010101_Order.h"
#include "model/M0103_SampleDBRecord.h"
#include "model/M01_FileProcess.h"
#include "platform/FileReason.h"
#include "tests/model/M0101_OrgDBFixture.h"
#include "tests/model/PlantedAtName.h"

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>

namespace {
// Builds the message a box is expected to show, from the string table's text with its two
// placeholders filled. Without y, YYYY is replaced by nothing.
QString Filled(int id, const QString& x, const QString& y = QString())
{
    return CStringTable::Load(id).replace(QStringLiteral("XXXX"), x).replace(QStringLiteral("YYYY"), y);
}

bool SetTime(const QString& path, const QDateTime& t)
{
    // setFileTime needs an open file, and ReadWrite opens it without cutting its content, which
    // WriteOnly alone would do.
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
        // The path is escaped because it lands in an XML attribute. One two-argument call fills in
        // path and encoding together, so a "%5" inside the path is not taken for a placeholder.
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
        // Both count records from 1, and title 0 means that no record is the title.
        int titleRec, firstRec;
        QStringList title;
        QList<QStringList> rows;
    };
    // The title's width rules the rows: with "name,kind" the record "b" is padded to two values
    // and "c,3,extra" is cut to two. Title 0 makes up two names, although the longest record has
    // three fields.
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
        EXPECT_EQ(order.GetTitleRecord().IsNull(), c.title.isEmpty());
        EXPECT_EQ(Rows(order), c.rows);
        for (int i = 0; i < order.GetRecordCount(); ++i) {
            // Numbers start at 1 with the first data record, not the file's first: for title 1 and
            // first 2, "a,1" is number 1.
            EXPECT_EQ(order.GetRecord(i).GetDBRecNum(), i + 1);
            EXPECT_EQ(order.GetRecord(i).GetKind(), CM010101_DBRecord::kOrgDB);
            EXPECT_EQ(order.GetRecord(i).GetOwner(), &order);
        }
    }
}

TEST_F(OrderTest, LineBreakInAQuotedValueBecomesTheLineBreakText)
{
    // The value holds a CR LF and a lone LF; each must give exactly one replacement text.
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
    // This reads the whole file process, as the "excel" element lies outside "org_db". The order
    // is fetched anew afterwards, and the replacement text is in place before LoadFile needs it.
    ASSERT_EQ(m_doc.m_pFileProcess->OpenKSX(*root), 0);
    CM010101_Order& order = *OrgDB().m_aOrder.front();
    ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
    EXPECT_EQ(Rows(order), QList<QStringList>({{"1", "one<BR>two<BR>three"}}));
}

TEST_F(OrderTest, SizeInKilobytesAndLastWriteText)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Kilobytes are units of 1024 rounded down, but at least 1: 500 gives 0 and is raised to 1,
    // 2047 gives 1, 2048 gives 2.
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
    const CM010101_OrgDBRecord kept = order.GetRecord(0);

    // "new" is as long as "old" and the time is put back, so neither size nor time gives the
    // change away. The load still returns 0 and the old record stays.
    WriteSjis("db.csv", "k,v\r\n1,new\r\n");
    ASSERT_TRUE(SetTime(path, first));
    ASSERT_EQ(order.LoadFile(CM010101_Order::kReloading), 0);
    ASSERT_EQ(order.GetRecord(0), kept);
    EXPECT_EQ(kept.GetValue(1), "old");

    ASSERT_TRUE(SetTime(path, first.addSecs(1)));
    ASSERT_EQ(order.LoadFile(CM010101_Order::kReloading), 0);
    EXPECT_EQ(Rows(order), QList<QStringList>({{"1", "new"}}));

    // A cleared stamp reads the file again whatever its time.
    WriteSjis("db.csv", "k,v\r\n1,newer\r\n");
    // The time equals that of the last load, so without ClearStamp the value would remain "new".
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
    // Format and mode together pick the text: for modes 0 and 1, csv gives 270 and 336, a workbook
    // 269 and 334.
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

// A file the user may not read or reach, or a folder in its place, is named with the system's
// reason: never taken for a file in another encoding, never for a missing one.
TEST_F(OrderTest, AnInputThatCannotBeReadIsNamedWithTheSystemsReason)
{
    const QString folder = m_app.Folder() + "folder.csv";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString closed = WriteSjis("closed.csv", "a,b\r\n1,2\r\n");
    const QString book = m_app.Folder() + "closed.xls";
    // The copy loses its read permission below, so the shared sample workbook stays readable for
    // other tests.
    ASSERT_TRUE(QFile::copy(TestDataPath("excel/sample.xls"), book));
    ASSERT_TRUE(MakeUnreadable(closed) && MakeUnreadable(book));
    CUnsearchableFolder locked(m_app.Folder() + "locked");
    // The file is written before Lock, since nothing can be created in a folder that may not be
    // searched.
    const QString behind = WriteSjis("locked/in.csv", "a,b\r\n1,2\r\n");
    ASSERT_TRUE(locked.Lock());
    const struct {
        QString path, format, encoding;
        int error;
    } cases[] = {
        {closed, "csv", "UTF-8", EACCES},    // the encoding check reads it first
        {closed, "csv", "自動選択", EACCES}, // the reader reads it first
        {book, "xls", "自動選択", EACCES},
        {folder, "csv", "シフトJIS", EISDIR},
        {folder, "xls", "自動選択", EISDIR},
        {behind, "csv", "自動選択", EACCES}, // a folder on the way may not be searched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.path + " " + c.encoding).toStdString());
        CM010101_Order& order = Order(c.path, 1, 2, c.format, c.encoding);
        // Order() writes an empty sheet name into the XML, so the workbook cases get theirs here,
        // straight on the object.
        order.m_strSheet = "Data";
        // Counting before the load shows that it adds exactly one box, with no second message from
        // another stage.
        const int shown = int(Shown().size());
        EXPECT_EQ(RunBoundByFileModes([&] { return order.LoadFile(CM010101_Order::kReloading); }), 1);
        ASSERT_EQ(Shown().size(), shown + 1);
        EXPECT_EQ(Shown().last(), Filled(247, c.path + "\r\n" + CFileReason::Text(c.error)));
        EXPECT_EQ(order.GetRecordCount(), 0);
    }
}

TEST_F(OrderTest, DelimiterOfTheFormat)
{
    struct Case {
        QString format;
        short code;
        QByteArray text;
    };
    // "\\t" is a backslash and the letter t, not a tab character. It splits at tabs as "tsv" does
    // but gets the code kOther, like ";".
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
    // The settings say UTF-8 for a file in another encoding, so the load stops with a message
    // naming the file instead of giving garbled records.
    CM010101_Order& order = Order(TestDataPath("orgdb/books_sjis.csv"), 1, 2, "csv", "UTF-8");
    EXPECT_EQ(order.LoadFile(CM010101_Order::kOpening), 1);
    EXPECT_TRUE(order.GetRecordCount() == 0);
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
    // Text 269 also serves for a workbook that does not exist; here the path fills XXXX and the
    // sheet name YYYY.
    EXPECT_EQ(Shown().last(), Filled(269, book, "Nope"));
    // The work files are gone either way.
    EXPECT_TRUE(QDir(m_app.Folder() + "usr/work").entryList(QDir::Files).isEmpty());
}

// Whatever stands at the sheet's work file name is neither written through nor in the way: the
// sheet is read, and the planted thing and what a link leads to stay as they were.
TEST_F(OrderTest, ASheetIsReadWhateverStandsAtItsWorkFileName)
{
    const QString book = TestDataPath("excel/sample.xls");
    ReadOrgDB(QStringLiteral("<org_db format=\"xls\" title_rec=\"1\" first_rec=\"2\"><order num=\"1\" fname=\"%1\" "
                             "sheet=\"Data\"/></org_db>")
                  .arg(book));
    const CZWTINI& ini = *m_app.GetINI();
    const QString work = CReadExcelFile::MakeWorkFilePath(ini.MakeAbsolutePath(ini.GetExcelFNameTsv()));
    ASSERT_TRUE(work.startsWith(m_app.Folder() + "usr/work/")) << work.toStdString();
    // An ASSERT inside the lambda ends only the lambda, so the check after this call still runs
    // when a load has failed.
    planted::ExpectEachLeftAsItWas(work, [&] {
        CM010101_Order& data = *OrgDB().m_aOrder[0];
        ASSERT_EQ(data.LoadFile(CM010101_Order::kOpening), 0) << Shown().join("|").toStdString();
        EXPECT_EQ(Rows(data), QList<QStringList>({{"りんご", "1.5", "2024/1/5"}, {"a￥ｎb", "42", ""}}));
    });
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join("|").toStdString();
}

TEST_F(OrderTest, RecordAccessorsReadEveryValueAsTheFileHoldsIt)
{
    // Title "a,b,c"; each case is the data of one file and the values its records read back.
    struct Case {
        const char* name;
        QString data;
        QList<QStringList> rows;
    };
    // The three-column title pads "1" to three values and cuts the fourth of "1,2,3,4". A line of
    // only commas is a record of empty values, unlike a blank line. Doubled quotes inside a quoted
    // field stand for one, and the full-width comma is no delimiter.
    const QList<Case> cases = {
        {"empty fields", "1,,3\r\n,,\r\n,2,\r\n", {{"1", "", "3"}, {"", "", ""}, {"", "2", ""}}},
        {"a last field without a line end", "1,2,3\r\n4,5,6", {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"quoted fields, one with line breaks", "\"1\",\"x\r\ny\",\"\"\"q\"\"\"\r\n\"\",,\"z\"",
         {{"1", "x￥ｎy", "\"q\""}, {"", "", "z"}}},
        {"short and long records", "1\r\n1,2,3,4\r\n", {{"1", "", ""}, {"1", "2", "3"}}},
        {"Japanese text", "あ,い,う\r\n全角，,半角ｶﾅ,\r\n", {{"あ", "い", "う"}, {"全角，", "半角ｶﾅ", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CM010101_Order& order = Order(WriteSjis("db.csv", "a,b,c\r\n" + c.data), 1, 2);
        ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
        EXPECT_EQ(Rows(order), c.rows);
        // Outside a record: an empty value, never a read past its end.
        const CM010101_OrgDBRecord last = order.GetRecord(order.GetRecordCount() - 1);
        EXPECT_TRUE(last.GetFieldView(3).isEmpty());
        EXPECT_TRUE(last.GetFieldView(-1).isEmpty());
    }
}

TEST_F(OrderTest, RecordsSplitAcrossDecodingPartsReadAsOne)
{
    // Several megabytes of Shift-JIS decode in parts that start after a line feed, also one inside
    // a quoted value; every record reads back whole wherever a part begins.
    QString data = QStringLiteral("名前,メモ,番号\r\n");
    QList<QStringList> rows;
    // Each seventh record, from 0 on, is quoted and holds a line break and a plain comma; both
    // must be read as part of the value.
    for (int i = 0; i < 40000; ++i) {
        const QString name = QStringLiteral("名前%1").arg(i);
        const bool quoted = i % 7 == 0;
        const QString memo = quoted ? QStringLiteral("一行目%1\r\n二行目, 続きは次の行まで続きます").arg(i)
                                    : QStringLiteral("メモ%1です。全角の文字で少し長めに書いておきます").arg(i);
        data += name + u',' + (quoted ? u'"' + memo + u'"' : memo) + u',' + QString::number(i) + QStringLiteral("\r\n");
        rows.append({name, QString(memo).replace(QStringLiteral("\r\n"), QStringLiteral("￥ｎ")), QString::number(i)});
    }
    // The second byte of a Shift-JIS character is 0x40 or higher, so a part that starts after a
    // line feed byte cannot begin in the middle of a character.
    CM010101_Order& order = Order(WriteSjis("big.csv", data), 1, 2);
    // Keeps the file big enough to be split. A record with a five-digit number and no quotes takes
    // 69 bytes, so 40000 records come to roughly 2.7 million, above the 2097152 asked for.
    ASSERT_GT(QFileInfo(order.GetFName()).size(), 2 << 20);
    ASSERT_EQ(order.LoadFile(CM010101_Order::kOpening), 0);
    EXPECT_EQ(Rows(order), rows);
}

TEST(FieldStoreTest, RowsLieInTheTextOrAreCopied)
{
    // Positions: abc at 0, de at 5 inside its quotes, the empty value at 9, f at 10, and x at 13
    // after the line end.
    const QString text = QStringLiteral("abc,\"de\",,f\r\nx");
    const QString outside = QStringLiteral("zz");
    const QStringView t(text);
    struct Case {
        QList<QStringView> values;
        QStringList expected;
    };
    // A gap runs from the end of one value to the start of the next: 3 to 5 is 2 for abc and de, 3
    // to 13 is 10 for abc and x. However a row is kept, it must read back the same.
    const QList<Case> cases = {
        {{t.mid(0, 3), t.mid(5, 2), t.mid(9, 0), t.mid(10, 1)}, {"abc", "de", "", "f"}}, // gaps of up to 3
        {{t.mid(9, 0), t.mid(10, 1)}, {"", "f"}},                                           // an empty first value
        {{t.mid(10, 1), QStringView(outside), QStringView()}, {"f", "zz", ""}},              // a value from elsewhere
        {{t.mid(5, 2), t.mid(0, 1)}, {"de", "a"}},                                           // going back
        {{}, {}},
        {{t.mid(0, 3), t.mid(13, 1)}, {"abc", "x"}},                                         // a gap too wide
        {{t.mid(13, 1)}, {"x"}},                                                             // the text's last value
    };
    CM010101_FieldStore store(CM010101_DBRecord::kOrgDB, nullptr, 1);
    store.Reset(text);
    for (const Case& c : cases)
        ASSERT_TRUE(store.AddRow(c.values.data(), int(c.values.size())));
    // The case without values counts as a row too, so row numbers stay in step with the case list.
    ASSERT_EQ(store.RowCount(), std::uint32_t(cases.size()));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const CM010101_DBRecord record(&store, std::uint32_t(i));
        EXPECT_EQ(record.GetDBRecNum(), int(i) + 1);
        QStringList got;
        for (int f = 0; f < record.GetFieldCount(); ++f)
            got << record.GetValue(f);
        EXPECT_EQ(got, cases[i].expected) << i;
    }
}

TEST(FieldStoreTest, ARowOfManyCharactersWidensEveryDistance)
{
    // The run of x starts at 5 and the comma after it is at 20005; c is at 20006, d at 20009 and e
    // at 20011.
    const QString text = QStringLiteral("a,b\r\n") + QString(20000, u'x') + QStringLiteral(",c\r\nd,e");
    const QStringView t(text);
    const QList<QList<QStringView>> rows = {{t.mid(0, 1), t.mid(2, 1)},
                                            {t.mid(5, 20000), t.mid(20006, 1)},
                                            {t.mid(20009, 1), t.mid(20011, 1)}};
    CM010101_FieldStore store(CM010101_DBRecord::kOrgDB, nullptr, 1);
    store.Reset(text);
    for (const auto& row : rows)
        ASSERT_TRUE(store.AddRow(row.data(), int(row.size())));
    // One more value past the long one, built value by value in the own buffer.
    ASSERT_TRUE(store.BeginRow());
    ASSERT_TRUE(store.AppendValue(QString(17000, u'y')));
    ASSERT_TRUE(store.AppendValue(QStringLiteral("z")));
    // Reading waits until the last row is in, so whatever a long row changed must have left the
    // earlier rows intact.
    for (std::uint32_t r = 0; r < 3; ++r)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(store.View(r, f), rows[r][f]) << r << f;
    EXPECT_EQ(store.View(3, 0), QString(17000, u'y'));
    EXPECT_EQ(store.View(3, 1), u"z");
}

TEST(FieldStoreTest, SampleRowsTakeValuesOneByOne)
{
    CM0103_SampleDBRecord sample(nullptr);
    sample.AddField("x");
    // A null string still takes a place, so the count is 3 and the third value stays at position
    // 2.
    sample.AddField(QString());
    sample.AddField("ｙ");
    // The copy looks at the same row as the sample: the number set and the removal done on the
    // sample below are seen through it.
    const CM010101_DBRecord record = sample;
    EXPECT_EQ(record.GetKind(), CM010101_DBRecord::kSample);
    ASSERT_EQ(record.GetFieldCount(), 3);
    EXPECT_EQ(record.GetField(2).GetValue(), "ｙ");
    EXPECT_TRUE(record.GetValue(1).isEmpty());
    EXPECT_EQ(record.GetDBRecNum(), 0);
    sample.SetDBRecNum(2);
    EXPECT_EQ(record.GetDBRecNum(), 2);
    sample.RemoveAll();
    EXPECT_EQ(record.GetFieldCount(), 0);
    EXPECT_TRUE(CM010101_DBRecord().GetFieldView(0).isEmpty());
}
