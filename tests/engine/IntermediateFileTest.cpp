/*
 * Builds a small document in memory, runs the writers of the select, sort, column and output table
 * files on it, and compares each file's whole text with what is expected. Records go through the
 * stages in order: they are selected, sorted, copied into the run and joined with processed
 * values, and each writer takes the results of the stage before it. Some tests run the select and
 * sort steps, while others fill in the results by hand to fix the order themselves. The expected
 * texts are built from shared header pieces, so a changed column heading is corrected in one
 * place.
 */
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWTINI.h"
#include "engine/E62_CreateSelectRecordFile.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E63_CreateSortRecordFile.h"
#include "engine/E63_SortRecord.h"
#include "engine/E64_CreateConvertFieldFile.h"
#include "engine/E67_OutputTable.h"
#include "model/M0103_SampleDB.h"
#include "model/M0301_Field.h"
#include "model/M03_SortKeys.h"
#include "model/M0807_Intermediate.h"
#include "model/M0808_OutputTable.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "tests/engine/IntermediateTestDoc.h"
#include "tests/support/SpreadsheetRows.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Three headings with TABs between them but none at either end, so each expected text adds its own
// separators around them. Under them stand the input file's number, the record's number in that
// file and the last record number of that file.
const QString kNumbers = QStringLiteral("!#ＤＢファイル番号\t!#ＤＢレコード番号\t!#ＤＢ最終レコード番号");
const QString kOutNumbers = QStringLiteral("!#出力レコード番号\t!#出力最終レコード番号");

// The document helpers come in by protected inheritance, so a test body calls AddColumn or AddFile
// directly. GoogleTest makes a new fixture object for each test, and the base constructor resets
// the document, so no columns or files carry over from one test to the next.
class IntermediateFileTest : public ::testing::Test, protected CIntermediateTestDoc {
protected:
    // The tests use kind 0 for the select file, 1 for the sort file and 2 for the column file. A
    // kind outside the list throws from at() instead of reading past its end.
    CM0807_Intermediate* Element(int kind) { return doc->m_pExecution->m_aIntermediate.at(size_t(kind)).get(); }
    // The name is appended as it is, so the application's folder has to end with a separator.
    QString Path(const QString& name) const { return app.Folder() + name; }

    // Columns B, A, D and "E<CR LF>F" are written (C is used nowhere); two records in one file.
    void MakeSelection(CE62_SelectRecord& select)
    {
        // Typesetting orders decide first: B has 1 and 3 and A has 2, which gives B, A, with B
        // written once. D and E have no typesetting order and follow by their style sheet orders 3
        // and 4. C has neither and is left out, although the records still hold a value for it.
        AddColumn("A", 2, {2});
        AddColumn("B", 1, {1, 3});
        AddColumn("C", 0);
        AddColumn("D", 3);
        AddColumn("E\r\nF", 4);
        CM010101_Order* file = AddFile({{"a1", "b1", "c1", "d1", "e1"}, {"a\r\n2", "b\n2", "c2", "d2", "e2"}});
        // The selection's results are filled in by hand, one position for each record, so a test
        // using this helper needs no ExecProc on the selection and depends on the file writer
        // alone.
        select.m_aSelectRecords = Records(*file);
        select.m_aSelectPosition = {0, 1};
    }
};

TEST_F(IntermediateFileTest, SelectFileHoldsTheUsedColumnsAndTheRecordedNumbers)
{
    CE62_SelectRecord select(CE62_SelectRecord::RecordList{});
    MakeSelection(select);
    CE62_CreateSelectRecordFile writer(&select);
    ASSERT_EQ(writer.ExecUnitTest(Path("test.tsv")), 0);
    // ReadText gives "<no mark>" when the byte order mark is missing, so this comparison checks
    // the mark as well. The fixture sets "<br>" as the return text, which replaces both the CR LF
    // in "a\r\n2" and the lone LF in "b\n2". The second record ends in 1, 2, 2: file 1, record 2,
    // last record 2.
    EXPECT_EQ(ReadText(Path("test.tsv")), "B\tA\tD\tE<br>F\t" + kNumbers + "\r\n"
                                          "b1\ta1\td1\te1\t1\t1\t2\r\n"
                                          "b<br>2\ta<br>2\td2\te2\t1\t2\t2\r\n");
}

TEST_F(IntermediateFileTest, SelectFileFollowsItsOutputFlagAndResolvesRelativeNames)
{
    CE62_SelectRecord select(CE62_SelectRecord::RecordList{});
    ASSERT_TRUE(QDir(app.Folder()).mkpath("sub"));
    // A relative name with a backslash: the file is expected under the application's folder, with
    // the backslash taken as a folder separator.
    Element(0)->m_strFName = "sub\\select.tsv";
    // With the flag at 0 the writer still returns 0, so the return value alone does not tell
    // whether a file was made.
    Element(0)->m_nOutput = 0;
    {
        CE62_CreateSelectRecordFile writer(&select);
        EXPECT_EQ(writer.ExecProc(), 0);
    }
    EXPECT_FALSE(QFile::exists(Path("sub/select.tsv")));

    // No selected record and no DB column: the mark and the header.
    Element(0)->m_nOutput = 1;
    CE62_CreateSelectRecordFile writer(&select);
    EXPECT_EQ(writer.ExecProc(), 0);
    // The header keeps the TAB that follows the field columns even when there are none, so it
    // starts with an empty cell. The sort file differs here and starts with the first number.
    EXPECT_EQ(ReadText(Path("sub/select.tsv")), "\t" + kNumbers + "\r\n");
}

TEST_F(IntermediateFileTest, AFileThatCannotBeWrittenFailsWithTheOutputErrorAndLeavesNoFile)
{
    CE62_SelectRecord select(CE62_SelectRecord::RecordList{});
    MakeSelection(select);
    CE62_CreateSelectRecordFile writer(&select);
    // The folder "missing" is never created, so the file cannot be opened there.
    const QString path = Path("missing/test.tsv");
    EXPECT_EQ(writer.ExecUnitTest(path), 1);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(app.Boxes().ShownTexts().size(), 1);
    EXPECT_TRUE(app.Boxes().ShownTexts().first().contains(path));
    EXPECT_TRUE(app.Boxes().ShownTexts().first().startsWith(CStringTable::Load(276).left(8)));

    // A disk that fills while it is written: the earlier file stays and the reason is given.
    const QString earlier = Path("earlier.tsv");
    ASSERT_TRUE(WriteAllBytes(earlier, "earlier"));
    // The injected failure is set on the class, not on this writer, so it would reach later writes
    // too. The check that follows is an EXPECT, which lets the test go on to the line that puts
    // the setting back even when the check fails.
    CFileWriter::InjectFailureAfter(20);
    EXPECT_EQ(writer.ExecUnitTest(earlier), 1);
    CFileWriter::InjectFailureAfter(-1);
    EXPECT_EQ(ReadAllBytes(earlier), QByteArray("earlier"));
    // The box about the missing folder is still first in the list, so this message is looked for
    // at the end.
    EXPECT_EQ(app.Boxes().ShownTexts().last(), earlier + "\r\n" + CFileReason::Text(ENOSPC));
}

TEST_F(IntermediateFileTest, ColumnOrderSortsOnTheOrdersAndSkipsUnusedColumns)
{
    // One field definition of a case: its name, its style sheet use order with 0 for no use, and
    // its typesetting orders, which may be empty or hold several.
    struct Column {
        const char* name;
        int ksx;
        QList<int> layout;
    };
    // Columns are listed in definition order and expected in output order. In the fourth case A
    // has style sheet order 1 and B typesetting order 1, yet B comes first, because a column with
    // a typesetting order goes ahead of one used by the style sheet alone.
    const struct {
        std::vector<Column> columns;
        QStringList expected;
    } cases[] = {
        {{{"A", 1, {1}}, {"B", 2, {2}}, {"C", 3, {4}}}, {"A", "B", "C"}},       // a gap drops nothing
        {{{"A", 1, {3}}, {"B", 2, {1, 2}}}, {"B", "A"}},                         // once, at its first use
        {{{"A", 3, {}}, {"B", 1, {}}, {"C", 2, {}}}, {"B", "C", "A"}},           // style sheet only: by use
        {{{"A", 1, {}}, {"B", 2, {1}}, {"C", 0, {}}}, {"B", "A"}},               // typesetting first
        {{{"A", 0, {}}}, {}},
    };
    for (const auto& c : cases) {
        CM0102_FldFormat format;
        for (const Column& column : c.columns) {
            format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, column.name, column.ksx));
            // The definition is already in the list when its size is read, so numbering starts at
            // 1.
            format.m_aOrder.back()->m_nNum = int(format.m_aOrder.size());
            format.m_aOrder.back()->m_aLayout = column.layout;
        }
        CE62_IntermediateColumns columns(&format);
        EXPECT_EQ(columns.m_aName, c.expected);
        // The indexes count from 0 in the format's own list and run in step with the names. For
        // the second case they are 1, 0, which lead back to B and then A.
        for (int i = 0; i < columns.GetCount(); ++i)
            EXPECT_EQ(format.m_aOrder[size_t(columns.m_aIndex[size_t(i)])]->m_strName, columns.m_aName[i]);
    }
}

TEST_F(IntermediateFileTest, SortTestFileWithoutKeysKeepsTheInputOrderAndNumbersFromTheFiles)
{
    // No DB column: the sort file's lines start with the first number, without a TAB.
    AddFile({{"x"}, {"y"}});
    CM010101_Order* second = AddFile({{"z"}});
    // The second file's record is put first on purpose. The output must then read 2, 1, 1 before
    // 1, 2, 2, which shows that the numbers come from each record's own file and not from its
    // place in the list. GetRecord counts from 0, so index 1 is record 2.
    const CE63_SortRecord::RecordList records{second->GetRecord(0), doc->m_pFileProcess->m_pOrgDB->m_aOrder[0]->GetRecord(1)};
    CE63_SortRecord sort(records);
    // The sorted list is filled in directly and the sort is not run, so with no keys the order is
    // exactly the one given above.
    sort.m_aSortRecords = records;
    // The test file goes into this folder, which the test makes before the writer runs.
    ASSERT_TRUE(QDir(app.Folder()).mkpath("usr/work"));
    Element(1)->m_nOutput = 0; // the test file is written regardless
    CE63_CreateSortRecordFile writer(records, &sort);
    ASSERT_EQ(writer.ExecUnitTest(), 0);
    EXPECT_EQ(ReadText(Path("usr/work/ソートテスト.tsv")), kNumbers + "\t" + kOutNumbers + "\r\n"
                                                         "2\t1\t1\t1\t2\r\n"
                                                         "1\t2\t2\t2\t2\r\n");
}

TEST_F(IntermediateFileTest, SortAndColumnFilesShowTheSortedRecordsWithTheirKeys)
{
    AddColumn("A", 1, {1});
    AddColumn("B", 2, {2});
    CM010101_Order* file = AddFile({{"x", "1"}, {"w", "2"}, {"x", "3"}});
    CM03_SortKeys& keys = *doc->m_pSortKeys;
    for (auto [name, order] : {std::pair{"A", CM0301_Field::kAscending}, std::pair{"B", CM0301_Field::kDescending}}) {
        keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
        // The key is already in the list when it is counted, so A becomes key 1 and B key 2.
        keys.m_aField.back()->m_nNum = keys.GetCount();
        keys.m_aField.back()->m_strName = name;
        keys.m_aField.back()->m_nOrder = order;
    }
    CE62_SelectRecord select(Records(*file));
    // The selection has to run before the sort, which takes its records from it.
    ASSERT_EQ(select.ExecProc(), 0);
    CE63_SortRecord sort(&select);
    ASSERT_EQ(sort.ExecProc(), 0);
    Element(1)->m_strFName = Path("sort.tsv");
    CE63_CreateSortRecordFile sortWriter(&select, &sort);
    ASSERT_EQ(sortWriter.ExecProc(), 0);
    // The key headings carry a TAB at both ends, so they fit between the two number groups without
    // further separators.
    const QString keyHeaders = QStringLiteral("\t!#ソートキー1\t!#昇順／降順1\t!#ソートキー2\t!#昇順／降順2\t");
    // A ascending puts w first, and B descending then puts x with 3 ahead of x with 1. The first
    // row reads: values w and 2; file 1, record 2 of 3; key value w with 1 for ascending; key
    // value 2 with -1 for descending; output record 1 of 3.
    EXPECT_EQ(ReadText(Path("sort.tsv")), "A\tB\t" + kNumbers + keyHeaders + kOutNumbers + "\r\n"
                                          "w\t2\t1\t2\t3\tw\t1\t2\t-1\t1\t3\r\n"
                                          "x\t3\t1\t3\t3\tx\t1\t3\t-1\t2\t3\r\n"
                                          "x\t1\t1\t1\t3\tx\t1\t1\t-1\t3\t3\r\n");

    // The column file of the batch run repeats those lines before the processed values.
    UseDocument();
    // The run takes the records in sorted order before SetProcessed builds its table on that list.
    // The processed rows follow this order too, so p1 belongs to the record with w, which is
    // second in the input file.
    run.m_aRecords = sort.m_aSortRecords;
    AddNewField("P");
    SetProcessed({{"p1"}, {"p2"}, {"p3"}});
    Element(2)->m_strFName = Path("columns.tsv");
    CE64_CreateConvertFieldFile columnWriter(&run, &sort);
    ASSERT_EQ(columnWriter.ExecProc(), 0);
    EXPECT_EQ(ReadText(Path("columns.tsv")), "A\tB\t" + kNumbers + keyHeaders + kOutNumbers + "\tP\r\n"
                                             "w\t2\t1\t2\t3\tw\t1\t2\t-1\t1\t3\tp1\r\n"
                                             "x\t3\t1\t3\t3\tx\t1\t3\t-1\t2\t3\tp2\r\n"
                                             "x\t1\t1\t1\t3\tx\t1\t1\t-1\t3\t3\tp3\r\n");
}

TEST_F(IntermediateFileTest, ColumnFileOfABatchRunHoldsNumbersAndProcessedValues)
{
    AddColumn("A", 1, {1});
    // The pointer stays usable after the next file is added, because the list owns each file
    // through a unique_ptr and only moves that pointer when it grows.
    CM010101_Order* first = AddFile({{"a1"}, {"a\r\n2"}});
    CM010101_Order* second = AddFile({{"b1"}});
    AddNewField("P");
    AddNewField("Q");
    UseDocument();
    run.m_aRecords = {second->GetRecord(0), first->GetRecord(1)};
    SetProcessed({{"p1", "q\r\n1"}, {"p2", "q2"}});
    Element(2)->m_strFName = Path("columns.tsv");
    // Without a sort the key columns are absent, but the output numbers are still written, counted
    // along the run's own list of records.
    CE64_CreateConvertFieldFile writer(&run, nullptr);
    ASSERT_EQ(writer.ExecProc(), 0);
    EXPECT_EQ(ReadText(Path("columns.tsv")), "A\t" + kNumbers + "\t" + kOutNumbers + "\tP\tQ\r\n"
                                             "b1\t2\t1\t1\t1\t2\tp1\tq<br>1\r\n"
                                             "a<br>2\t1\t2\t2\t2\t2\tp2\tq2\r\n");
}

TEST_F(IntermediateFileTest, ColumnFileOfATestRunStartsWithTheSampleRowsInUse)
{
    AddColumn("A", 1, {1});
    CM010101_Order* first = AddFile({{"a1"}, {"a2"}, {"a3"}});
    CM010101_Order* second = AddFile({{"b1"}, {"b2"}});
    AddNewField("P");
    UseDocument();
    run.m_cTestFlag = 1;
    CM0103_SampleDBRecord& ave = doc->m_pFileProcess->m_pSampleDB->m_ave;
    ave.AddField("ave");
    run.m_pSampleAveRecord = &ave;
    // The sample has a table of processed values of its own, with one row and one column, apart
    // from the table for the run's records.
    run.m_pNewSamples = Processed(std::make_unique<CE64_NewDataColumns>(std::vector<CM010101_DBRecord>{ave}, 1), {{"pa"}});
    // Slot 1 stands for the average among minimum, average and maximum. Its value is the row in
    // the table above, which is 0 because that table has a single row.
    run.m_aNewSampleRow[1] = 0;
    // Each chosen record keeps its own input-file number.
    run.m_aRecords = {second->GetRecord(1), first->GetRecord(2)};
    SetProcessed({{"pb2"}, {"pa3"}});
    Element(2)->m_strFName = Path("columns.tsv");
    CE64_CreateConvertFieldFile writer(&run, nullptr);
    ASSERT_EQ(writer.ExecProc(), 0);
    // A test run has no output number columns, so the processed value follows the input numbers
    // directly. The last record number belongs to each record's own file: 2 for b2 and 3 for a3.
    EXPECT_EQ(ReadText(Path("columns.tsv")), "A\t" + kNumbers + "\tP\r\n"
                                             "ave\t1\t2\t3\tpa\r\n"
                                             "b2\t2\t2\t2\tpb2\r\n"
                                             "a3\t1\t3\t3\tpa3\r\n");
}
} // namespace

namespace {
// A TAB inside a name or a value would start a new column and put every later name over the wrong
// data: in each tab-separated file it is written as a blank, and the trace log names the file's
// first such column once. The CSV table keeps it, inside its own cell.
TEST_F(IntermediateFileTest, ATabInANameOrValueIsWrittenAsABlankInEveryTabSeparatedFile)
{
    AddColumn("単価\t円", 1, {1});
    AddColumn("B", 2, {2});
    // A TAB and a blank both sort below "2", so "b\t1" comes ahead of "b2" and the sorted order
    // equals the input order.
    CM010101_Order* file = AddFile({{"10\t円", "b\t1"}, {"20", "b2"}});
    CM03_SortKeys& keys = *doc->m_pSortKeys;
    keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
    keys.m_aField.back()->m_nNum = 1;
    keys.m_aField.back()->m_strName = "B";
    keys.m_aField.back()->m_nOrder = CM0301_Field::kAscending;
    CE62_SelectRecord select(Records(*file));
    ASSERT_EQ(select.ExecProc(), 0);
    CE63_SortRecord sort(&select);
    ASSERT_EQ(sort.ExecProc(), 0);
    AddNewField("P\tQ");
    UseDocument();
    run.m_aRecords = sort.m_aSortRecords;
    SetProcessed({{"p\t1"}, {"p2"}});
    CM0808_OutputTable& table = *doc->m_pExecution->m_pOutputTable;
    table.m_nFieldMod = 0;
    const QString log = Path("log%02d.txt");
    CTraceLog::Configure(log, 1);

    // These pieces join without extra separators: db ends without a TAB and keyed starts with one.
    // The output table has no key columns and uses pseudo instead, which has no TAB at either end.
    const QString db = "単価 円\tB\t" + kNumbers;
    const QString keyed = "\t!#ソートキー1\t!#昇順／降順1\t" + kOutNumbers;
    const QString pseudo = kNumbers + "\t" + kOutNumbers;
    // The write functions run later, in the loop, and hold references to the objects above. The
    // two table cases share one table object, so each sets the name and format right before it
    // writes.
    const struct {
        const char* file;
        std::function<int()> write;
        QString text;
        QString firstColumn; // named in the log; empty: no log line
    } cases[] = {
        {"select.tsv", [&] { return CE62_CreateSelectRecordFile(&select).ExecUnitTest(Path("select.tsv")); },
         db + "\r\n10 円\tb 1\t1\t1\t2\r\n20\tb2\t1\t2\t2\r\n", "単価\t円"},
        {"sort.tsv", [&] { return CE63_CreateSortRecordFile(&select, &sort).ExecUnitTest(); },
         db + keyed + "\r\n10 円\tb 1\t1\t1\t2\tb 1\t1\t1\t2\r\n20\tb2\t1\t2\t2\tb2\t1\t2\t2\r\n", "単価\t円"},
        {"columns.tsv",
         [&] {
             Element(2)->m_strFName = Path("columns.tsv");
             return CE64_CreateConvertFieldFile(&run, &sort).ExecProc();
         },
         db + keyed + "\tP Q\r\n10 円\tb 1\t1\t1\t2\tb 1\t1\t1\t2\tp 1\r\n20\tb2\t1\t2\t2\tb2\t1\t2\t2\tp2\r\n", "単価\t円"},
        {"table.tsv",
         [&] {
             table.m_strFName = Path("table.tsv");
             table.m_nFormat = 0;
             return CE67_OutputTable(&run).ExecProc();
         },
         "単価 円\tB\t" + pseudo + "\tP Q\r\n10 円\tb 1\t1\t1\t2\t1\t2\tp 1\r\n20\tb2\t1\t2\t2\t2\t2\tp2\r\n", "単価\t円"},
        {"table.csv",
         [&] {
             table.m_strFName = Path("table.csv");
             table.m_nFormat = 1;
             return CE67_OutputTable(&run).ExecProc();
         },
         "単価\t円,B," + QString(pseudo).replace(u'\t', u',') + ",P\tQ\r\n10\t円,b\t1,1,1,2,1,2,p\t1\r\n20,b2,1,2,2,2,2,p2\r\n",
         QString()},
    };
    // The sort case calls ExecUnitTest without a path, so its file name has to be set here before
    // the loop runs.
    app.GetINI()->SetText(CZWTINI::kExeShowFilesSortedRecFname2, Path("sort.tsv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(c.write(), 0) << app.Boxes().ShownTexts().join("|").toStdString();
        EXPECT_EQ(ReadText(Path(c.file)), c.text);
    }
    CTraceLog::Configure(QString(), 1);
    // The month fills the number in the log's name, so in March the file is log03.txt.
    const QString logText = ReadText(QString::asprintf(log.toUtf8().constData(), QDate::currentDate().month()));
    for (const auto& c : cases) {
        const QString line = QStringLiteral("のTABを空白で出力しました: ") + Path(c.file);
        // The path is part of the line searched for, so the count is for one file. It must be 1
        // even though the values of B and the processed field hold TABs as well.
        EXPECT_EQ(logText.count(line), c.firstColumn.isEmpty() ? 0 : 1) << c.file << logText.toStdString();
        if (!c.firstColumn.isEmpty()) {
            // The name in the log has its TAB written as a blank too. The same text serves each
            // tab-separated case, and firstColumn only decides whether a line is expected.
            EXPECT_TRUE(logText.contains(QStringLiteral("列「単価 円」") + line)) << c.file;
        }
    }
}
} // namespace

namespace {
// A line break in a name or a value, in any of its forms (CR LF, a lone CR, a lone LF: a
// spreadsheet ends a row at each), is written as the return text in every tab-separated file, so
// each record is one row; the CSV table writes CR LF as the return text and quotes a cell that
// keeps a lone break, which then stays inside its row.
TEST_F(IntermediateFileTest, ALineBreakInANameOrValueKeepsEveryRecordOnOneRow)
{
    AddColumn("A\r\na", 1, {1});
    AddColumn("B", 2, {2});
    // Each record has a different kind of break in its first field and in its second, so both
    // columns meet CR LF, a lone CR and a lone LF.
    CM010101_Order* file = AddFile({{"1\r\n2", "b\r1"}, {"3\r4", "b\n2"}, {"5\n6", "b\r\n3"}});
    CM03_SortKeys& keys = *doc->m_pSortKeys;
    keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
    keys.m_aField.back()->m_nNum = 1;
    keys.m_aField.back()->m_strName = "B";
    keys.m_aField.back()->m_nOrder = CM0301_Field::kAscending;
    CE62_SelectRecord select(Records(*file));
    ASSERT_EQ(select.ExecProc(), 0);
    CE63_SortRecord sort(&select); // by code unit: "b\n2", "b\r\n3", "b\r1"
    ASSERT_EQ(sort.ExecProc(), 0);
    AddNewField("P\rp");
    UseDocument();
    run.m_aRecords = sort.m_aSortRecords;
    SetProcessed({{"p\r\n1"}, {"p\r2"}, {"p\n\r3"}});
    CM0808_OutputTable& table = *doc->m_pExecution->m_pOutputTable;
    table.m_nFieldMod = 0;
    app.GetINI()->SetText(CZWTINI::kExeShowFilesSortedRecFname2, Path("sort.tsv"));

    const struct {
        const char* file;
        std::function<int()> write;
        // True for the CSV table: the text is then split into rows with regard to quotes, and
        // commas are counted instead of TABs.
        bool quotes;
    } cases[] = {
        {"select.tsv", [&] { return CE62_CreateSelectRecordFile(&select).ExecUnitTest(Path("select.tsv")); }, false},
        {"sort.tsv", [&] { return CE63_CreateSortRecordFile(&select, &sort).ExecUnitTest(); }, false},
        {"columns.tsv",
         [&] {
             Element(2)->m_strFName = Path("columns.tsv");
             return CE64_CreateConvertFieldFile(&run, &sort).ExecProc();
         },
         false},
        {"table.tsv",
         [&] {
             table.m_strFName = Path("table.tsv");
             table.m_nFormat = 0;
             return CE67_OutputTable(&run).ExecProc();
         },
         false},
        {"table.csv",
         [&] {
             table.m_strFName = Path("table.csv");
             table.m_nFormat = 1;
             return CE67_OutputTable(&run).ExecProc();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(c.write(), 0) << app.Boxes().ShownTexts().join("|").toStdString();
        const QString text = ReadText(Path(c.file));
        const QStringList rows = SpreadsheetRows(text, c.quotes);
        // One header row and three records; a break left unprotected in a cell would raise this
        // count.
        EXPECT_EQ(rows.size(), 4) << text.toStdString();
        EXPECT_TRUE(text.endsWith("\r\n"));
        // Separators inside quoted cells are counted too, so the comparison holds only while no
        // name or value in the test data contains a comma.
        for (const QString& row : rows)
            EXPECT_EQ(row.count(c.quotes ? u',' : u'\t'), rows.value(0).count(c.quotes ? u',' : u'\t')) << row.toStdString();
    }
    // Sort values and processed values too ("\n\r" is two line breaks); a sort value holds no
    // lone CR, which the sort drops from the values it compares.
    const QString keyed = "\t!#ソートキー1\t!#昇順／降順1\t" + kOutNumbers;
    // The last row shows the difference between a column and its key: the field value "b\r1" is
    // written as "b<br>1", while the key value is "b1". That record is number 1 in its file and 3
    // in the output.
    EXPECT_EQ(ReadText(Path("columns.tsv")), "A<br>a\tB\t" + kNumbers + keyed + "\tP<br>p\r\n"
                                             "3<br>4\tb<br>2\t1\t2\t3\tb<br>2\t1\t1\t3\tp<br>1\r\n"
                                             "5<br>6\tb<br>3\t1\t3\t3\tb<br>3\t1\t2\t3\tp<br>2\r\n"
                                             "1<br>2\tb<br>1\t1\t1\t3\tb1\t1\t3\t3\tp<br><br>3\r\n");
    // "3\r4" keeps its lone CR and is quoted, while "b\r\n3" becomes "b<br>3" and needs no quotes.
    // In "p\n\r3" the LF comes before the CR, so the two are not a CR LF pair and both stay inside
    // the quotes.
    EXPECT_EQ(ReadText(Path("table.csv")), "A<br>a,B," + QString(kNumbers + "\t" + kOutNumbers).replace(u'\t', u',') +
                                               ",\"P\rp\"\r\n"
                                               "\"3\r4\",\"b\n2\",1,2,3,1,3,p<br>1\r\n"
                                               "\"5\n6\",b<br>3,1,3,3,2,3,\"p\r2\"\r\n"
                                               "1<br>2,\"b\r1\",1,1,3,3,3,\"p\n\r3\"\r\n");
}
} // namespace
