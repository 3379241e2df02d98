/*
 * Checks the sheet that lists, for each extracted record, which statements wrote which columns. A
 * test builds a small document in CStyleRun, then either registers records and statement names on
 * the sheet by hand or lets a real style run do so. After that ExecProc writes the text file,
 * which is read back as raw bytes and compared with the expected cells. The order matters: columns
 * and records come first, then the entries, and the totals and file text are looked at after
 * ExecProc.
 */
#include "core/TraceLog.h"
#include "core/ZWTINI.h"
#include "engine/E65_CreateOutDateCheckData.h"
#include "tests/engine/StyleRunFixture.h"
#include "tests/support/SpreadsheetRows.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {
// Decodes the bytes after the FF FE mark as 16-bit units, so the byte count is halved. A file
// without the mark gives a fixed text, which makes a wrong encoding show up as a plain mismatch in
// the comparison.
QString Utf16(const QByteArray& b)
{
    if (!b.startsWith("\xFF\xFE"))
        return QStringLiteral("<no mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}
} // namespace

// The totals differ on purpose: 4 records are read, 3 remain after the drop, and 2 have a column
// registered. The record holding just Z counts as output although Z has no cell. The list puts B
// before A because their typesetting orders are 1 and 2, C and D follow by use order, U with use
// order 0 is left out, and the new column P ends the row.
TEST(CheckSheet, ASmallRunIsCountedAndWritten)
{
    CStyleRun run;
    run.doc->m_pFileProcess->m_pExcel->m_value = "<br>";
    run.Column("A", 1, {2});
    run.Column("B", 2, {1});
    run.Column("C", 3);
    run.Column("D\r\nE", 4);
    run.Column("U", 0);
    run.NewColumn("P");
    for (int i = 0; i < 4; ++i)
        run.Record({});
    // The third record was not extracted.
    run.Drop(2);

    CE65_CreateOutDateCheckFile& sheet = run.CheckFile();
    CE65_CreateOutDateCheckData* first = sheet.AddRecord(run.exec.m_aRecords[0]);
    // Repeats raise the count but not the list of names: three calls give a count of 3 and the two
    // names 文1 and 文2, joined by an ideographic space.
    for (const char* statement : {"文1", "文2", "文1"})
        first->AddFieldStyle("A", statement);
    first->AddFieldStyle("P", "文2");
    first->AddFieldStyle("Z", "文1"); // a column the sheet does not list
    sheet.AddRecord(run.exec.m_aRecords[1]);
    // After the drop, index 2 is the fourth input record, hence the row 3, 1, 4 in the file:
    // output number 3, input record number 4.
    sheet.AddRecord(run.exec.m_aRecords[2])->AddFieldStyle("Z", "文3");
    // The entry handed out is the one being collected; the others read back through the sheet.
    EXPECT_EQ(sheet.GetEntry(0)->GetFieldCount("A"), 3);
    EXPECT_EQ(sheet.GetEntry(0)->GetFieldStyles("A"), QString::fromUtf16(u"文1\u3000文2"));

    ASSERT_EQ(sheet.ExecProc(), 0);
    EXPECT_EQ(sheet.m_nInputRecordCount, 4);
    EXPECT_EQ(sheet.m_nExtractRecordCount, 3);
    EXPECT_EQ(sheet.m_nOutputRecordCount, 2);
    EXPECT_EQ(Utf16(ReadAllBytes(run.app.Folder() + "usr/log/出力データチェックシート.txt")),
              QString::fromUtf16(u"入力レコード数合計：\t4\r\n"
                                 u"抽出レコード数合計：\t3\r\n"
                                 u"出力レコード数合計：\t2\r\n"
                                 u"フィールド別出力数\r\n"
                                 u"計\t\t\t0\t3\t0\t0\t1\r\n"
                                 u"出力レコード№\t入力ファイル№\t入力レコード№\tB\tA\tC\tD<br>E\tP\r\n"
                                 u"1\t1\t1\t\t文1\u3000文2\t\t\t文2\r\n"
                                 u"2\t1\t2\t\t\t\t\t\r\n"
                                 u"3\t1\t4\t\t\t\t\t\r\n"));
    // Sealed entries read the same as before.
    const auto sealed = sheet.GetEntry(0);
    EXPECT_EQ(sealed->GetFieldCount("A"), 3);
    EXPECT_EQ(sealed->GetFieldStyles("P"), "文2");
    EXPECT_EQ(sealed->GetFieldStyles("C"), "");
    EXPECT_EQ(sheet.GetEntry(2)->GetFieldStyles("Z"), "文3");
}

// Use orders are no full sort, since a column is compared with the front of the list alone. With
// uses 3, 1, 2, c1 starts the list, c2 (1) is below 3 and goes in front, and c3 (2) is not below
// the 1 now in front, so it goes to the end: c2, c1, c3.
TEST(CheckSheet, TheColumnListTakesTypesettingOrdersThenUseOrdersAgainstTheFront)
{
    struct Case {
        QList<int> uses;
        QList<QList<int>> layouts;
        QStringList expected;
    };
    // In the third case c3 has typesetting order 4 after a gap at 3 and is expected to be absent,
    // even though its use order is 1. In the last, c2 has orders 1 and 3 but is listed once.
    const QList<Case> cases = {
        {{3, 1, 2}, {{}, {}, {}}, {"c2", "c1", "c3"}}, // names are c + definition position
        {{2, 3, 1}, {{}, {}, {}}, {"c3", "c1", "c2"}},
        {{1, 1, 1}, {{1}, {2}, {4}}, {"c1", "c2"}},
        {{1, 2, 0}, {{2}, {1, 3}, {}}, {"c2", "c1"}},
    };
    for (const Case& c : cases) {
        CStyleRun run;
        for (int i = 0; i < c.uses.size(); ++i)
            run.Column(QStringLiteral("c%1").arg(i + 1), c.uses[i], c.layouts[i]);
        run.NewColumn("加工");
        run.CheckFile().MakeFieldList();
        // The new column is expected last whatever the orders of the defined ones are.
        EXPECT_EQ(run.CheckFile().m_aColumns, c.expected + QStringList{"加工"}) << c.uses[0];
    }
}

// Flag 1 still makes one entry per record, but its entries stay without columns. With flag 0, A is
// counted 3 times, twice from 文A and once from 文B, while each statement is named once. 無 is
// counted though no such column is defined; the output record number tag is not counted under
// either flag.
TEST(CheckSheet, StyleProcessingRegistersColumnsOfABatchRunOnly)
{
    for (int testFlag : {0, 1}) {
        CStyleRun run(testFlag);
        run.Column("A");
        run.Record({"x"});
        run.Record({"y"});
        run.Statement(&run.Flow(),
                      CStyleRun::Tag("A") + CStyleRun::Tag("A") + CStyleRun::Tag("無") + CStyleRun::Tag("!#出力レコード番号"),
                      "文A");
        run.Statement(&run.Flow(), CStyleRun::Tag("A"), "文B");
        CE65_CreateOutDateCheckFile& sheet = run.CheckFile();
        ASSERT_EQ(run.Run(), 0);
        ASSERT_EQ(sheet.GetEntryCount(), 2u) << testFlag;
        const auto entry = sheet.GetEntry(1);
        EXPECT_EQ(entry->m_record, run.exec.m_aRecords[1]);
        EXPECT_EQ(entry->GetFieldCount("A"), testFlag ? 0 : 3);
        EXPECT_EQ(entry->GetFieldStyles("A"), testFlag ? "" : QString::fromUtf16(u"文A\u3000文B"));
        EXPECT_EQ(entry->GetFieldCount("無"), testFlag ? 0 : 1);
        EXPECT_EQ(entry->GetFieldCount("!#出力レコード番号"), 0);
    }
}

// Even-numbered rows have an empty B, yet all 2000 records share one profile: what is shared
// depends on the columns and statements used, not on the values.
TEST(CheckSheet, RecordsWithTheSameColumnsShareOneProfile)
{
    CStyleRun run;
    run.Column("A");
    run.Column("B");
    for (int i = 0; i < 2000; ++i)
        run.Record({QString::number(i), i % 2 ? "b" : ""});
    run.Statement(&run.Flow(), CStyleRun::Tag("A"), "一");
    run.Statement(&run.Flow(), CStyleRun::Tag("B"), "二");
    CE65_CreateOutDateCheckFile& sheet = run.CheckFile();
    ASSERT_EQ(run.Run(), 0);
    ASSERT_EQ(sheet.ExecProc(), 0);
    EXPECT_EQ(sheet.GetNames().GetProfileCount(), 1);
    EXPECT_EQ(sheet.GetNames().GetColumnCount(), 2);
    EXPECT_EQ(sheet.GetEntry(1999)->GetFieldStyles("B"), "二");
}

TEST(CheckSheet, AFileThatCannotBeWrittenFailsWithTheFileErrorBox)
{
    CStyleRun run;
    // The folder "missing" is never created, so opening the file fails; ExecProc must return 1 and
    // show exactly one box that names the path.
    run.app.GetINI()->SetText(CZWTINI::kCheckUpFName, run.app.Folder() + "missing/sheet.txt");
    run.Record({});
    run.CheckFile().AddRecord(run.exec.m_aRecords[0]);
    EXPECT_EQ(run.CheckFile().ExecProc(), 1);
    ASSERT_EQ(run.app.Boxes().ShownTexts().size(), 1);
    EXPECT_TRUE(run.app.Boxes().ShownTexts()[0].contains("missing/sheet.txt"));
    EXPECT_FALSE(QFile::exists(run.app.Folder() + "missing/sheet.txt"));
}

TEST(CheckSheet, ARecordThatWroteNoColumnIsExtractedButNotOutput)
{
    CStyleRun run;
    run.Column("区分");
    for (const char* v : {"A", "B", "A"})
        run.Record({v});
    // The condition lets 文 run for records whose 区分 equals A, so the first and third write the
    // column. The second gets just the literal statement, which has no column tag: its row is
    // still written, with an empty cell, but the output count stays at 2.
    CM0503_If* onlyA = run.Condition(&run.Flow(), CStyleRun::Tag("区分"), "Aだけ");
    onlyA->GetChildren()[0]->AsStyleBun()->m_strName = "文";
    onlyA->GetLink()->GetGroup()->AddField("区分", "のデータが", "【特定文字列】", "A", "と等しい");
    run.Statement(&run.Flow(), "literal");
    CE65_CreateOutDateCheckFile& sheet = run.CheckFile();
    ASSERT_EQ(run.Run(), 0);
    ASSERT_EQ(sheet.ExecProc(), 0);
    EXPECT_EQ(sheet.m_nExtractRecordCount, 3);
    EXPECT_EQ(sheet.m_nOutputRecordCount, 2);
    const QString text = Utf16(ReadAllBytes(sheet.GetFileName()));
    EXPECT_TRUE(text.endsWith("1\t1\t1\t文\r\n2\t1\t2\t\r\n3\t1\t3\t文\r\n")) << text.toStdString();
}

// A TAB inside a column or statement name would start a new cell: it is written as a blank, and
// the log names the first such column once. A line break, in any form, would start a new row: it
// is written as the return text.
TEST(CheckSheet, ATabOrALineBreakInAColumnOrStatementNameStaysInItsCell)
{
    CStyleRun run;
    run.doc->m_pFileProcess->m_pExcel->m_value = "<br>";
    run.Column("単価\t円", 1, {1});
    run.Column("B\nb", 2, {2});
    run.Record({});
    CE65_CreateOutDateCheckFile& sheet = run.CheckFile();
    CE65_CreateOutDateCheckData* entry = sheet.AddRecord(run.exec.m_aRecords[0]);
    entry->AddFieldStyle("B\nb", "文\t1");
    entry->AddFieldStyle("B\nb", "文\r2");
    // %02d takes the number of the month, so in March the file read back below is log03.txt.
    const QString log = run.app.Folder() + "log%02d.txt";
    CTraceLog::Configure(log, 1);
    ASSERT_EQ(sheet.ExecProc(), 0);
    CTraceLog::Configure(QString(), 1);
    const QString path = run.app.Folder() + "usr/log/出力データチェックシート.txt";
    const QString text = Utf16(ReadAllBytes(path));
    // Seven rows are three totals, the caption, the sums, the header and one record. A break that
    // leaked out of a name would raise this number.
    EXPECT_EQ(SpreadsheetRows(text, false).size(), 7) << text.toStdString();
    const QStringList lines = text.split("\r\n");
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[5], QStringLiteral("出力レコード№\t入力ファイル№\t入力レコード№\t単価 円\tB<br>b"));
    EXPECT_EQ(lines[6], QString::fromUtf16(u"1\t1\t1\t\t文 1\u3000文<br>2"));
    const QString logText = Utf16(ReadAllBytes(QString::asprintf(log.toUtf8().constData(), QDate::currentDate().month())));
    EXPECT_EQ(logText.count(QStringLiteral("列「単価 円」のTABを空白で出力しました: ") + path), 1) << logText.toStdString();
    // The tab in the statement name 文 1 is replaced as well but adds no second message.
    EXPECT_EQ(logText.count(QStringLiteral("TABを空白で")), 1);
}
