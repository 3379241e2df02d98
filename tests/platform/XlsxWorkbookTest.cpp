#include "platform/SheetWorkbook.h"
#include "platform/XlsxWorkbook.h"
#include "tests/platform/XlsxFixture.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Rows = QList<QPair<int, QStringList>>;

struct XlsxWorkbookTest : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath("book.xlsx"); }

    // Opens the workbook and reads sheet index; the error text on failure.
    int Read(int index, Rows* rows, QString* error)
    {
        auto book = CSheetWorkbook::Open(path(), error);
        if (!book)
            return -1;
        const int rc = book->ReadSheet(index, [rows](int row, const QStringList& cells) {
            rows->append({row, cells});
            return true;
        });
        *error = book->ErrorText();
        return rc;
    }
};
} // namespace

TEST_F(XlsxWorkbookTest, CellsComeOutAsTheyAreShown)
{
    const QString data =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>inline</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>1.50</v></c><c r=\"B3\" s=\"1\"><v>45296</v></c>"
        "<c r=\"C3\" t=\"b\"><v>1</v></c><c r=\"D3\" t=\"b\"><v>0</v></c><c r=\"E3\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"F3\" t=\"str\"><f>A3&amp;\"x\"</f><v>1.5x</v></c><c r=\"G3\"><f>A3*2</f><v>3</v></c>"
        "<c r=\"H3\" s=\"2\"><v>0.5</v></c><c r=\"I3\" s=\"3\"><v>1234.5</v></c>"
        "<c r=\"J3\" s=\"4\"><v>-12345</v></c><c r=\"K3\" s=\"5\"><v>1.5</v></c></row>"
        "<row r=\"4\"><c><v>1</v></c><c s=\"1\"/><c><v>3</v></c><c r=\"F4\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"5\"><c r=\"B5\" t=\"d\"><v>2024-01-05T13:05:00</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" s=\"1\"/></row>";
    const QStringList shared = {"名前", "<r><t>ふり</t></r><r><t>がな</t></r><rPh sb=\"0\" eb=\"2\"><t>フリガナ</t></rPh>",
                                "line1_x000D_\nline2"};
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"Data", data}}, shared, {0, 14, 20, 164, 11, 165},
                                           {{164, "#,##0.0"}, {165, "# ?/8"}}));
    Rows rows;
    QString error;
    ASSERT_EQ(Read(0, &rows, &error), 0) << error.toStdString();
    const Rows expected = {
        {0, {"名前", "ふりがな", "", "inline"}},
        {2, {"1.5", "2024/1/5", "TRUE", "FALSE", "#N/A", "1.5x", "3", "12:00", "1,234.5", "-1.23E+04", "1 4/8"}},
        {3, {"1", "", "3", "", "", "line1\r\nline2"}},
        {4, {"", "2024/1/5 13:05"}},
    };
    EXPECT_EQ(rows, expected);
}

// Texts go through the text section of their style's format, numbers through the section their
// sign or condition picks; a format the engine cannot render is reported once, its cells in General.
TEST_F(XlsxWorkbookTest, TextsAndNumbersThroughTheirFormatCodes)
{
    // Row 2, one cell for each family: a literal between digits, built-ins 37 to 40 (no numFmt:
    // the Japanese locale's codes), General, rounding, the minus of a zero, 元年, and a date in a
    // locale without its names, which cannot be shown.
    const QString data = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1234567</v></c><c r=\"B1\" t=\"s\" s=\"2\"><v>0</v></c>"
                         "<c r=\"C1\" t=\"inlineStr\" s=\"3\"><is><t>x</t></is></c><c r=\"D1\" s=\"4\"><v>-3</v></c>"
                         "<c r=\"E1\" s=\"5\"><v>45296</v></c><c r=\"F1\" s=\"6\"><v>1234.5</v></c>"
                         "<c r=\"G1\" s=\"6\"><v>7</v></c><c r=\"H1\" t=\"s\" s=\"1\"><v>0</v></c></row>"
                         "<row r=\"2\"><c r=\"A2\" s=\"7\"><v>1234567</v></c><c r=\"B2\" s=\"8\"><v>-1234</v></c>"
                         "<c r=\"C2\" s=\"9\"><v>-1234</v></c><c r=\"D2\" s=\"10\"><v>-1234.5</v></c>"
                         "<c r=\"E2\" s=\"11\"><v>-1234.5</v></c><c r=\"F2\"><v>0.33333333333333331</v></c>"
                         "<c r=\"G2\"><v>4901234567894</v></c><c r=\"H2\" s=\"12\"><v>1.0049999999999999</v></c>"
                         "<c r=\"I2\" s=\"12\"><v>-1E-3</v></c><c r=\"J2\" s=\"13\"><v>43586</v></c>"
                         "<c r=\"K2\" s=\"14\"><v>45296</v></c></row>";
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"S", data}}, {"山田"},
                                           {0, 164, 165, 166, 167, 168, 169, 170, 37, 38, 39, 40, 2, 171, 172},
                                           {{164, "#,##0,\"千\""},
                                            {165, "@\" 様\""},
                                            {166, "0;0;0;\"「\"@\"」\""},
                                            {167, "[<0]\"neg\";\"pos\""},
                                            {168, "[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\""},
                                            {169, "[Blink]0"},
                                            {170, "000-0000"},
                                            {171, "[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\""},
                                            {172, "[$-407]d. mmmm yyyy"}}));
    QString error;
    auto book = CSheetWorkbook::Open(path(), &error);
    ASSERT_TRUE(book) << error.toStdString();
    Rows rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0);
    EXPECT_EQ(rows, Rows({{0, {"1,235千", "山田 様", "「x」", "neg", "令和六年一月五日", "1234.5", "7", "山田"}},
                          {1, {"123-4567", "-1,234", "-1,234", "-1,234.50", "-1,234.50", "0.333333333",
                               "4901234567894", "1.01", "-0.00", "令和元年5月1日", "45296"}}}));
    EXPECT_EQ(book->UnrenderedFormats(), QStringList({"[Blink]0", "[$-407]d. mmmm yyyy"}));
}

TEST_F(XlsxWorkbookTest, SheetNamesInWorkbookOrderAndTheOneAskedForIsRead)
{
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"Zeta", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                                    {"alpha & ω", "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"},
                                                    {"Empty", ""}},
                                           {}, {}, {}, true));
    QString error;
    auto book = CSheetWorkbook::Open(path(), &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), QStringList({"Zeta", "alpha & ω", "Empty"}));
    Rows rows;
    ASSERT_EQ(book->ReadSheet(1, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0);
    EXPECT_EQ(rows, Rows({{1, {"", "2"}}}));
    rows.clear();
    ASSERT_EQ(book->ReadSheet(2, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_NE(book->ReadSheet(3, [](int, const QStringList&) { return true; }), 0);
}

TEST_F(XlsxWorkbookTest, DamagedOrForeignFilesFailWithAReason)
{
    QString error;
    ASSERT_TRUE(WriteAllBytes(path(), "name\tvalue\r\n"));
    EXPECT_FALSE(CSheetWorkbook::Open(path(), &error));
    EXPECT_EQ(error, "not a workbook");

    ASSERT_TRUE(XlsxFixture::WriteZip(path(), {{"readme.txt", "hello"}}));
    EXPECT_FALSE(CSheetWorkbook::Open(path(), &error));
    EXPECT_TRUE(error.contains("not a workbook")) << error.toStdString();

    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}));
    const QByteArray whole = ReadAllBytes(path());
    ASSERT_TRUE(WriteAllBytes(path(), whole.left(whole.size() / 2)));
    EXPECT_FALSE(CSheetWorkbook::Open(path(), &error));
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();

    // A password-protected workbook is a compound file holding an encrypted package.
    QByteArray encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    encrypted += QByteArray(600, '\0') + QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    ASSERT_TRUE(WriteAllBytes(path(), encrypted));
    EXPECT_FALSE(CSheetWorkbook::Open(path(), &error));
    EXPECT_EQ(error, "the workbook is password-protected");

    EXPECT_FALSE(CSheetWorkbook::Open(dir.filePath("missing.xlsx"), &error));
}

TEST_F(XlsxWorkbookTest, BadCellsFailTheSheetWithoutHugeAllocations)
{
    const QStringList bad = {
        "<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>",          // beyond the last row
        "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>",              // beyond the last column
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"/>",  // rows out of order
        "<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>",        // no such shared string
        "<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></row>",                     // not well-formed
    };
    for (const QString& data : bad) {
        ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"S", data}}));
        Rows rows;
        QString error;
        EXPECT_EQ(Read(0, &rows, &error), 1) << data.toStdString();
        EXPECT_FALSE(error.isEmpty());
        if (data.contains("<v>7</v>") || data.contains("abc")) { // a bad value names its cell
            EXPECT_TRUE(error.startsWith("cell A1: ")) << error.toStdString();
        }
    }
    // The last cell of the largest sheet is fine and costs one row of cells.
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"S", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>9</v></c></row>"}}));
    Rows rows;
    QString error;
    ASSERT_EQ(Read(0, &rows, &error), 0) << error.toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].first, 1048575);
    EXPECT_EQ(rows[0].second.size(), 16384);
    EXPECT_EQ(rows[0].second.last(), "9");
}

// A formula's result is read as stored: numbers, texts (an empty one too) and errors as the
// spreadsheet shows them. A formula without a stored result (no <v>, or an empty one where only a
// text could be empty) stops the read naming its cell, also where the cell has no reference.
TEST_F(XlsxWorkbookTest, FormulaCellsGiveTheirStoredResultOrNameTheCellWithout)
{
    const struct {
        const char* name;
        QString cells; // row 3 after A3 "茶" and B3 1500
        QStringList row; // the row read; empty when the read fails
        const char* unstored;
    } cases[] = {
        {"no result", "<c r=\"E3\"><f>B3*2</f></c>", {}, "E3"},
        {"empty result", "<c r=\"E3\"><f>B3*2</f><v></v></c>", {}, "E3"},
        {"empty boolean", "<c r=\"E3\" t=\"b\"><f>B3&gt;1</f><v/></c>", {}, "E3"},
        {"no text result", "<c r=\"E3\" t=\"str\"><f>A3&amp;\"x\"</f></c>", {}, "E3"},
        {"shared, no reference", "<c><f t=\"shared\" si=\"0\"/></c>", {}, "C3"},
        {"stored number", "<c r=\"E3\"><f>B3*2</f><v>3000</v></c>", {"茶", "1500", "", "", "3000"}, ""},
        {"stored text", "<c r=\"E3\" t=\"str\"><f>A3&amp;\"x\"</f><v>茶x</v></c>", {"茶", "1500", "", "", "茶x"}, ""},
        {"stored empty text", "<c r=\"E3\" t=\"str\"><f>\"\"</f><v></v></c>", {"茶", "1500"}, ""},
        {"stored error", "<c r=\"E3\" t=\"e\"><f>B3/0</f><v>#DIV/0!</v></c>", {"茶", "1500", "", "", "#DIV/0!"}, ""},
    };
    QList<XlsxFixture::Sheet> sheets;
    for (const auto& c : cases)
        sheets.append(XlsxFixture::Sheet{c.name, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>茶</t></is></c>"
                               "<c r=\"B3\"><v>1500</v></c>" + c.cells + "</row>"});
    sheets.append(XlsxFixture::Sheet{"far", "<row r=\"700\"><c r=\"AB700\"><f>1</f></c></row>"});
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), sheets));
    QString error;
    auto book = CSheetWorkbook::Open(path(), &error);
    ASSERT_TRUE(book) << error.toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        Rows rows;
        const int rc = book->ReadSheet(i, [&](int r, const QStringList& c) { return rows.append({r, c}), true; });
        EXPECT_EQ(book->UnstoredFormulaCell(), cases[i].unstored);
        if (*cases[i].unstored) {
            EXPECT_EQ(rc, 1);
            EXPECT_TRUE(book->ErrorText().contains(cases[i].unstored)) << book->ErrorText().toStdString();
        } else {
            EXPECT_EQ(rc, 0) << book->ErrorText().toStdString();
            EXPECT_EQ(rows, Rows({{0, {"1"}}, {2, cases[i].row}}));
        }
    }
    EXPECT_EQ(book->ReadSheet(int(std::size(cases)), [](int, const QStringList&) { return true; }), 1);
    EXPECT_EQ(book->UnstoredFormulaCell(), "AB700");
    // The next read starts clean.
    EXPECT_EQ(book->ReadSheet(5, [](int, const QStringList&) { return true; }), 0);
    EXPECT_TRUE(book->UnstoredFormulaCell().isEmpty());
    EXPECT_TRUE(book->ErrorText().isEmpty());
}

// A script library stores 0 for every formula and marks the workbook for full recalculation on
// load (script.xlsx, written by xlsxwriter): the spreadsheet shows other values, so the read
// names the first formula; values that are no formulas read as stored. A workbook saved by a
// spreadsheet program carries calcPr without that mark, and its results are taken.
TEST_F(XlsxWorkbookTest, FormulasOfAWorkbookRecalculatedOnLoadAreNamedNotReadAsStored)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/script.xlsx"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    Rows rows;
    EXPECT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 1);
    EXPECT_EQ(book->UnstoredFormulaCell(), "B3");
    EXPECT_TRUE(book->ErrorText().contains("fullCalcOnLoad")) << book->ErrorText().toStdString();
    rows.clear();
    EXPECT_EQ(book->ReadSheet(1, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0);
    EXPECT_EQ(rows, Rows({{0, {"名前", "価格"}}, {1, {"茶", "1500"}}}));

    for (const char* calcPr : {"<calcPr calcId=\"191029\"/>", "<calcPr calcId=\"191029\" fullCalcOnLoad=\"0\"/>",
                               "<calcPr fullCalcOnLoad=\"true\"/>"}) {
        SCOPED_TRACE(calcPr);
        XlsxFixture::Parts parts = XlsxFixture::WorkbookParts(
            {{"s", "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*2</f><v>4</v></c></row>"}});
        for (auto& [name, data] : parts)
            if (name == "xl/workbook.xml")
                data.replace("</sheets>", "</sheets>" + QByteArray(calcPr));
        ASSERT_TRUE(XlsxFixture::WriteZip(path(), parts));
        rows.clear();
        const bool full = QByteArray(calcPr).contains("true");
        EXPECT_EQ(Read(0, &rows, &error), full ? 1 : 0) << error.toStdString();
        if (!full)
            EXPECT_EQ(rows, Rows({{0, {"2", "4"}}}));
        else
            EXPECT_TRUE(error.contains("B1")) << error.toStdString();
    }
}

TEST_F(XlsxWorkbookTest, APartThatInflatesBeyondTheLimitFails)
{
    // Highly compressible shared strings: a few kilobytes in the zip, far more when inflated.
    const QStringList shared(1, QString(200000, u'a'));
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"}},
                                           shared));
    EXPECT_LT(ReadAllBytes(path()).size(), 10000);
    CXlsxWorkbook small(100000);
    EXPECT_EQ(small.Load(path()), 1);
    EXPECT_TRUE(small.ErrorText().contains("larger than")) << small.ErrorText().toStdString();
    CXlsxWorkbook enough(300000);
    EXPECT_EQ(enough.Load(path()), 0) << enough.ErrorText().toStdString();
}

// LibreOffice writes its era dates with the era calendar and Latin digits in the locale id
// ([$-1030411], era.xlsx): they read as it shows them. A date in a calendar that cannot be shown
// (Hijri) stops the read naming its cell, where General would show its serial number.
TEST_F(XlsxWorkbookTest, EraDatesReadAndDatesInAnUnknownCalendarAreNamed)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/era.xlsx"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    Rows rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    EXPECT_EQ(rows, Rows({{0, {"日付", "長い", "短い"}},
                          {1, {"2019/4/30", "平成31年4月30日", "H31.4.30"}},
                          {2, {"2019/5/1", "令和1年5月1日", "R1.5.1"}},
                          {3, {"1989/1/7", "昭和64年1月7日", "S64.1.7"}},
                          {4, {"1989/1/8", "平成1年1月8日", "H1.1.8"}},
                          {5, {"2024/4/1", "令和6年4月1日", "R6.4.1"}}}));

    ASSERT_TRUE(XlsxFixture::WriteWorkbook(path(), {{"s", "<row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                                          "<c r=\"B1\" s=\"1\"><v>45383</v></c></row>"}},
                                           {}, {0, 164}, {{164, "[$-1060401]yyyy/m/d"}}));
    book = CSheetWorkbook::Open(path(), &error);
    ASSERT_TRUE(book) << error.toStdString();
    rows.clear();
    EXPECT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 1);
    EXPECT_EQ(book->UnshownFormatCell(), "B1");
    EXPECT_EQ(book->UnshownFormat(), "[$-1060401]yyyy/m/d");
    EXPECT_TRUE(rows.isEmpty());
}
