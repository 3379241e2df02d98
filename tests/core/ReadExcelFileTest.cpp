/*
 * Drives a reader that exports one sheet of a workbook to a tab separated UTF-16 work file and
 * reads that file back record by record. The tests put a workbook into a temporary folder, export
 * it, and compare the work file, the records, the messages shown and the trace log.
 * ExportExcelSheet comes first when a sheet is needed; OpenFile, ReadFile and ReadRecord follow in
 * that order and also work on a file that is already there. IsSheetMissing tells a missing sheet,
 * which the callers report, from the failures reported in a message box.
 */
#include "core/ExcelCommandProc.h"
#include "core/HeadlessServices.h"
#include "core/ReadExcelFile.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "platform/WorkFile.h"
#include "tests/platform/XlsxFixture.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {
using Records = QList<QStringList>;

// Gives each test a folder of its own for the workbook, the work file and the trace log. The paths
// are only names: nothing exists at them until a test or the reader writes it.
struct ReadExcelFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString book() const { return dir.filePath("book.xlsx"); }
    QString work() const { return dir.filePath("excel_tsv.txt"); }
    QString log() const
    {
        // The log's name carries the month in two digits, so in March this is log_03.txt. It must
        // follow the pattern that SetUp hands to the log.
        return dir.filePath(QString::asprintf("log_%02d.txt", QDate::currentDate().month()));
    }
    void SetUp() override { CTraceLog::Configure(dir.filePath("log_%02d.txt"), 1); }
    // The empty path takes the log off this folder before dir removes it; TearDown runs before the
    // fixture's members are destroyed.
    void TearDown() override { CTraceLog::Configure(QString(), 1); }

    QString LogText() const
    {
        // The log is UTF-16 with a byte order mark. The two bytes of the mark are skipped and the
        // rest is counted in units of two bytes: 10 bytes give 4 units. A log that is missing or
        // shorter than its mark reads as empty.
        const QByteArray b = ReadAllBytes(log());
        return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2),
                                                            (b.size() - 2) / 2);
    }

    // The calling pattern of the readers: open, read, records until the end, skipping empty ones.
    static int ReadAll(CReadExcelFile& reader, Records* out)
    {
        // The result tells the stages apart: 1 when the file cannot be opened or read, 2 when a
        // record is malformed, 0 at the end of the text. Records read before a malformed one stay
        // in out, which the grammar test relies on.
        if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
            return 1;
        while (!reader.IsEndOfText()) {
            if (reader.ReadRecord() != 0)
                return 2;
            // A record without fields is a blank line, not the end. ReadRecord has already moved
            // past it, so going on cannot loop on the same line.
            if (reader.GetFieldCount() == 0)
                continue;
            QStringList fields;
            for (int i = 0; i < reader.GetFieldCount(); ++i)
                fields << reader.GetField(i);
            out->append(fields);
        }
        return 0;
    }
};
} // namespace

TEST_F(ReadExcelFileTest, ExportsTheNamedSheetAndReadsItBack)
{
    // Cells with t="s" hold an index into the shared strings, and s="1" picks the second cell
    // format, here the built-in date format 14, so 45296 must come out as 2024/1/5. Row 3 and the
    // cells B4 and E4 are left out on purpose, to show what gaps become.
    const QString data =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\"><v>1.50</v></c><c r=\"C2\" s=\"1\"><v>45296</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>4</v></c><c r=\"C4\" t=\"s\"><v>5</v></c>"
        "<c r=\"D4\" t=\"s\"><v>6</v></c><c r=\"F4\"><v>7</v></c></row>";
    const QStringList shared = {"名前", "値", "日付", "りんご", "一行目\n二行目", "say \"hi\"", "a\tb"};
    // Two sheets differ only in case, and the wrong one comes first. A search that ignored case
    // would export the single 0 of "data".
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"data", "<row r=\"1\"><c r=\"A1\"><v>0</v></c></row>"},
                                                    {"Data", data}},
                                           shared, {0, 14}));
    // A link planted at the work file's name (a work folder that another account shares) is
    // neither followed nor replaced: the work file is made new beside it.
    ASSERT_TRUE(WriteAllBytes(dir.filePath("precious.txt"), "the user's file"));
    ASSERT_TRUE(QFile::link(dir.filePath("precious.txt"), work()));
    // The name expected when the first one is taken; the link planted above takes it.
    const QString made = CWorkFile::AlternativeName(work(), 2);
    auto reader = std::make_unique<CReadExcelFile>(book(), "Data", work());
    ASSERT_EQ(reader->ExportExcelSheet(), 0);
    EXPECT_FALSE(reader->IsSheetMissing());

    // The missing row 3 becomes a blank line, which keeps the row positions, and the missing cells
    // become empty fields. Values holding a line break, a quote or a tab are put in quotes, with
    // inner quotes doubled. The number 1.50 has the General format and so loses its last zero.
    const QString expectedText = "名前\t値\t日付\r\nりんご\t1.5\t2024/1/5\r\n\r\n"
                                 "\"一行目\n二行目\"\t\t\"say \"\"hi\"\"\"\t\"a\tb\"\t\t7\r\n";
    EXPECT_EQ(ReadAllBytes(made), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(expectedText));

    Records records;
    ASSERT_EQ(ReadAll(*reader, &records), 0);
    // The blank line of row 3 is absent here because ReadAll skips records without fields. The
    // empty fields inside row 4 stay, so the 7 of F4 is still the sixth field.
    const Records expected = {{"名前", "値", "日付"},
                              {"りんご", "1.5", "2024/1/5"},
                              {"一行目\n二行目", "", "say \"hi\"", "a\tb", "", "7"}};
    EXPECT_EQ(records, expected);

    // The input databases read the work file again through a new reader.
    CReadExcelFile second(book(), "Data", made);
    Records again;
    ASSERT_EQ(ReadAll(second, &again), 0);
    EXPECT_EQ(again, expected);

    // The reader that exported the sheet owns the work file and removes it when destroyed, even
    // though the second reader on the same path is still alive.
    reader.reset();
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_EQ(QFile::symLinkTarget(work()), dir.filePath("precious.txt"));
    EXPECT_EQ(ReadAllBytes(dir.filePath("precious.txt")), "the user's file");
}

TEST_F(ReadExcelFileTest, FailuresLeaveTheSheetFlagAndALogLine)
{
    CZWTApp app(dir.path());
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    // The application takes over the services, so this plain pointer is kept for looking at the
    // messages. It must not be used after the application is gone.
    CHeadlessServices* shown = services.get();
    app.SetServices(std::move(services));
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"Data", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}));
    // An old file under the work file's name, as an earlier run could leave it. Its text must
    // survive each failure below.
    ASSERT_TRUE(WriteAllBytes(work(), "stale"));
    {
        CReadExcelFile reader(book(), "data", work()); // differs only in case
        EXPECT_EQ(reader.ExportExcelSheet(), 1);
        EXPECT_TRUE(reader.IsSheetMissing());
        // The old work file never passes for the sheet, and, not being the reader's, it stays.
        EXPECT_EQ(reader.OpenFile(), 1);
    }
    EXPECT_EQ(ReadAllBytes(work()), "stale");
    EXPECT_TRUE(LogText().contains("has no sheet \"data\"")) << LogText().toStdString();
    EXPECT_TRUE(shown->ShownTexts().isEmpty()); // the callers report a missing sheet

    const QString notBook = dir.filePath("plain.xlsx");
    ASSERT_TRUE(WriteAllBytes(notBook, "a\tb\r\n"));
    // The name ends in .xlsx but the content is plain text, so the failure comes from opening the
    // book, before any sheet is looked for.
    CReadExcelFile reader(notBook, "Data", work());
    EXPECT_EQ(reader.ExportExcelSheet(), 1);
    EXPECT_FALSE(reader.IsSheetMissing()); // reported here: not a missing sheet for the callers
    EXPECT_TRUE(LogText().contains("CReadExcelFile::ExportExcelSheet() [ERROR]"));
    EXPECT_TRUE(LogText().contains("not a workbook"));
    ASSERT_EQ(shown->ShownTexts().size(), 1);
    EXPECT_TRUE(shown->ShownTexts()[0].contains(QStringLiteral("ファイル：") + notBook));

    // A sheet that is found but damaged: not missing, the export fails, no work file is left.
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"Data", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>"}}));
    // The only cell points at shared string 9 while the book was written without shared strings,
    // so the sheet is found and its content cannot be read.
    CReadExcelFile damaged(book(), "Data", work());
    EXPECT_EQ(damaged.ExportExcelSheet(), 1);
    EXPECT_FALSE(damaged.IsSheetMissing());
    // The old file holds the first name, so a leftover of this export would lie under the second
    // one.
    EXPECT_FALSE(QFile::exists(CWorkFile::AlternativeName(work(), 2)));
    EXPECT_EQ(ReadAllBytes(work()), "stale");

    CReadExcelFile missing(book(), "Data", dir.filePath("none.txt"));
    EXPECT_EQ(missing.OpenFile(), 1);
    // These four bytes are "a" and a tab in UTF-16 without a byte order mark, and OpenFile refuses
    // a file that lacks the mark. The length is given because the text would otherwise end at the
    // first zero byte.
    ASSERT_TRUE(WriteAllBytes(work(), QByteArray("a\0\t\0", 4)));
    CReadExcelFile noMark(book(), "Data", work());
    EXPECT_EQ(noMark.OpenFile(), 1);

    // A work folder that takes no file: the work file is named with the system's reason, not the book.
    const qsizetype before = shown->ShownTexts().size();
    // The damaged book is replaced by a good one, so that the missing folder is the only thing
    // left to fail.
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"Data", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}));
    const QString homeless = dir.filePath("gone/excel_tsv_1.txt");
    CReadExcelFile nowhere(book(), "Data", homeless);
    EXPECT_EQ(nowhere.ExportExcelSheet(), 1);
    EXPECT_FALSE(nowhere.IsSheetMissing());
    ASSERT_EQ(shown->ShownTexts().size(), before + 1);
    EXPECT_EQ(shown->ShownTexts().last(), CStringTable::Load(276).replace("XXXX", homeless + "\r\n" + CFileReason::Text(ENOENT)));
}

TEST_F(ReadExcelFileTest, RecordGrammarOfTheWorkFile)
{
    // A tab always opens another field, so "a", tab, "b", tab gives three fields and a lone tab
    // gives two. CR LF, a lone CR and a lone LF each end a record, and the last record needs no
    // line end. Inside quotes a tab or a line break is data and a doubled quote is one quote. A
    // NUL ends the text, so "cd" is lost after "ab". A quote inside an unquoted field, text after
    // a closing quote and a quote left open are format errors.
    const struct { QString text; Records records; bool formatError; } cases[] = {
        {"a\tb\t\r\nc", {{"a", "b", ""}, {"c"}}, false},
        {"\t\r\n", {{"", ""}}, false},
        {"\r\n\r\n\nx\ry\r\n", {{"x"}, {"y"}}, false},
        {"\"x\ty\"\"z\"\tq\r\n", {{"x\ty\"z", "q"}}, false},
        {"\"a\r\nb\"\r\n\"\"\t\"c\"", {{"a\r\nb"}, {"", "c"}}, false},
        {QString::fromUtf16(u"ab\0cd\r\nef", 8), {{"ab"}}, false},
        {"", {}, false},
        {"ok\r\na\"b\r\n", {{"ok"}}, true},
        {"\"a\"b\r\n", {}, true},
        {"\"open\r\n", {}, true},
        {"x\t\"", {}, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(CUtf16TextFile::WriteWhole(work(), c.text), 0);
        // Reading needs only the work file, so the book and the sheet may be empty when nothing is
        // exported.
        CReadExcelFile reader(QString(), QString(), work());
        Records records;
        const int rc = ReadAll(reader, &records);
        EXPECT_EQ(rc, c.formatError ? 2 : 0) << c.text.toStdString();
        EXPECT_EQ(records, c.records) << c.text.toStdString();
        if (c.formatError) { // the failed record keeps its place and has no fields
            EXPECT_EQ(reader.GetFieldCount(), 0);
            // The same record fails again instead of the reader moving on to the next line, so a
            // caller that ignored the error would never reach the end.
            EXPECT_EQ(reader.ReadRecord(), 1);
        }
    }

    ASSERT_EQ(CUtf16TextFile::WriteWhole(work(), u"a\tb"), 0);
    CReadExcelFile reader(QString(), QString(), work());
    ASSERT_EQ(reader.OpenFile(), 0);
    ASSERT_EQ(reader.ReadFile(), 0);
    ASSERT_EQ(reader.ReadRecord(), 0);
    // The end is already reported once the last record has been read, while its fields are still
    // held. A caller must therefore use the fields before it tests for the end again.
    EXPECT_TRUE(reader.IsEndOfText());
    EXPECT_EQ(reader.GetField(1), "b");
    // Valid indexes run from 0 to GetFieldCount() - 1. With the two fields here, 2 and -1 both
    // throw.
    EXPECT_THROW(reader.GetField(2), std::invalid_argument);
    EXPECT_THROW(reader.GetField(-1), std::invalid_argument);
}

// The older binary format goes through the same calls and gives the same text: the number and the
// date match those of the .xlsx test, the blank cell before "end" keeps its place, and the line
// break inside a cell survives.
TEST_F(ReadExcelFileTest, LegacyWorkbookSheet)
{
    CReadExcelFile reader(TestDataPath("excel/sample.xls"), "Data", work());
    ASSERT_EQ(reader.ExportExcelSheet(), 0);
    Records records;
    ASSERT_EQ(ReadAll(reader, &records), 0);
    const Records expected = {{"名前", "値", "日付"}, {"りんご", "1.5", "2024/1/5"}, {"a\nb", "42", "", "end"}};
    EXPECT_EQ(records, expected);
}

// A formula without a stored result, in either kind of workbook, is named with the workbook, the
// sheet and the cell in the box (the status in automatic mode) and in the log; no work file is left.
TEST_F(ReadExcelFileTest, AFormulaWithoutItsResultIsNamedWithItsCell)
{
    CZWTApp app(dir.path());
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    CHeadlessServices* shown = services.get();
    app.SetServices(std::move(services));
    // E3 has a formula but no value element. The reader does not calculate, so A1*2 must not come
    // out as 2 or as an empty field.
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"価格表", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                               "<row r=\"3\"><c r=\"E3\"><f>A1*2</f></c></row>"}}));
    const QString status = dir.filePath("status.txt");
    const struct {
        QString book, sheet, cell;
        bool automatic;
    } cases[] = {{book(), "価格表", "E3", false}, {TestDataPath("excel/formulas.xls"), "nostring", "C2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        app.SetAutoMode(c.automatic);
        app.m_strStatusFile = c.automatic ? status : QString();
        CReadExcelFile reader(c.book, c.sheet, work());
        EXPECT_EQ(reader.ExportExcelSheet(), 1);
        EXPECT_FALSE(reader.IsSheetMissing());
        EXPECT_FALSE(QFile::exists(work()));
        // The three values go into one arg call, which fills the marks in a single pass; a path
        // containing something like %2 would be changed by chained calls.
        const QString text = QStringLiteral("下記ブックのシートのセルに、数式の結果が保存されていないため、読むことができません。\r\n\r\n"
                                            "ファイル：%1\r\nシート名：%2\r\nセル：%3\r\n\r\n"
                                            "表計算ソフトでブックを開いて Excel ブック（.xlsx）形式で保存し、そのブックを入力ファイルにしてやり直してください。")
                                 .arg(c.book, c.sheet, c.cell);
        // The message is recorded by the services in both modes. Automatic mode adds the status
        // file, with a line end after the text.
        EXPECT_EQ(shown->ShownTexts().last(), text);
        EXPECT_TRUE(LogText().contains(QStringLiteral("the formula in cell %1 has no stored result").arg(c.cell)))
            << LogText().toStdString();
        if (c.automatic) {
            const QByteArray b = ReadAllBytes(status);
            EXPECT_EQ(b, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text + "\r\n"));
        }
    }
    app.SetAutoMode(false);
}

// A format the engine cannot render leaves its cells in General and is named in the trace log
// once per run, however many cells, sheets and readers meet it.
TEST_F(ReadExcelFileTest, AFormatThatCannotBeShownIsLoggedOncePerRun)
{
    // Both cells use format 164, whose code is given when the workbook is written. Two cells read
    // in two passes meet the format four times, and the log must still hold one line.
    const QString data = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1234.5</v></c><c r=\"B1\" s=\"1\"><v>2</v></c></row>";
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"Data", data}}, {}, {0, 164}, {{164, "[Blink]0\"件\""}}));
    for (int pass = 0; pass < 2; ++pass) {
        CReadExcelFile reader(book(), "Data", work());
        ASSERT_EQ(reader.ExportExcelSheet(), 0);
        Records records;
        ASSERT_EQ(ReadAll(reader, &records), 0);
        EXPECT_EQ(records, Records({{"1234.5", "2"}}));
    }
    EXPECT_EQ(LogText().count(QStringLiteral("number format \"[Blink]0\"件\"\" cannot be shown")), 1) << LogText().toStdString();
}

// A date in a calendar the engine cannot show, which General would show as its serial number,
// stops the read naming the workbook, the sheet and the cell (the status in automatic mode); the
// log names the format; no work file is left.
TEST_F(ReadExcelFileTest, ADateInACalendarThatCannotBeShownIsNamedWithItsCell)
{
    CZWTApp app(dir.path());
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    app.SetServices(std::move(services));
    // A2 is a plain number that can be read, so the message must name B2, the cell that really
    // stops the export. In General, B2 would appear as the bare number 45383.
    const QString data = "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" s=\"1\"><v>45383</v></c></row>";
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"暦", data}}, {}, {0, 164}, {{164, "[$-1060401]yyyy/m/d"}}));
    const QString status = dir.filePath("status.txt");
    app.SetAutoMode(true);
    app.m_strStatusFile = status;
    CReadExcelFile reader(book(), "暦", work());
    EXPECT_EQ(reader.ExportExcelSheet(), 1);
    // The mode can be switched back here because the status file was written during the export.
    app.SetAutoMode(false);
    EXPECT_FALSE(QFile::exists(work()));
    const QString text = QStringLiteral("下記ブックのシートのセルの表示形式が、ZWT で表示できない数字または暦を使っているため、"
                                        "読むことができません。\r\n\r\nファイル：%1\r\nシート名：暦\r\nセル：B2\r\n\r\n"
                                        "表計算ソフトでセルの表示形式を算用数字の数値、または西暦か和暦の日付に変えて保存し、"
                                        "やり直してください。").arg(book());
    EXPECT_EQ(ReadAllBytes(status), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text + "\r\n"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("the number format \"[$-1060401]yyyy/m/d\" of cell B2")))
        << LogText().toStdString();
}

TEST_F(ReadExcelFileTest, SheetNamesAndTheWorkFileOfThisProcess)
{
    // The names are in no sorted order, so the comparison also proves that the list keeps the
    // order of the workbook.
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book(), {{"表1", ""}, {"B", ""}, {"a", ""}}));
    CExcelCommandProc proc(book());
    ASSERT_EQ(proc.GetSheetNames(), 0);
    EXPECT_EQ(proc.GetSheetNameList(), QStringList({"表1", "B", "a"}));

    CExcelCommandProc legacy(TestDataPath("excel/sample.xls"));
    ASSERT_EQ(legacy.GetSheetNames(), 0);
    EXPECT_EQ(legacy.GetSheetNameList(), QStringList({"Data", "Other"}));

    CExcelCommandProc bad(dir.filePath("missing.xlsx"));
    EXPECT_EQ(bad.GetSheetNames(), 1);
    // After a failure the list is empty, so the return code is what tells an unreadable book from
    // one without names.
    EXPECT_TRUE(bad.GetSheetNameList().isEmpty());
    EXPECT_TRUE(LogText().contains("CExcelCommandProc::GetSheetNames() [ERROR]"));

    // The process id goes before the extension, or at the end when there is none: process 4321
    // gets excel_tsv_4321.txt and tsv_4321. Programs sharing a work folder thus use different
    // names.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(CReadExcelFile::MakeWorkFilePath("/z/usr/work/excel_tsv.txt"), "/z/usr/work/excel_tsv_" + pid + ".txt");
    EXPECT_EQ(CReadExcelFile::MakeWorkFilePath("/z/work/tsv"), "/z/work/tsv_" + pid);
}
