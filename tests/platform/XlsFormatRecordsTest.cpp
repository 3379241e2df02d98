#include "platform/XlsCompoundFile.h"
#include "platform/XlsFormatRecords.h"
#include "tests/support/TestEnv.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {
quint32 Le32At(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }

QByteArray WorkbookStream(const QByteArray& file)
{
    CXlsCompoundFile container;
    QByteArray stream;
    if (container.Load(file) != 0 || container.ReadStream(QStringLiteral("Workbook"), &stream) != 0)
        return {};
    return stream;
}
} // namespace

// The short stream of the fixture is found by name in any case; an absent stream is told apart
// from damage; loops, chains that run out, and links outside the tables are damage.
TEST(XlsCompoundFile, StreamsByNameAndDamagedChains)
{
    const QByteArray file = ReadAllBytes(TestDataPath("excel/formats.xls"));
    ASSERT_GT(file.size(), 2048);
    CXlsCompoundFile container;
    ASSERT_EQ(container.Load(file), 0) << container.ErrorText().toStdString();
    QByteArray stream;
    ASSERT_EQ(container.ReadStream(QStringLiteral("WORKBOOK"), &stream), 0) << container.ErrorText().toStdString();
    EXPECT_TRUE(stream.startsWith(QByteArray("\x09\x08", 2)));
    EXPECT_EQ(container.ReadStream(QStringLiteral("Book"), &stream), 2);

    const qint64 directory = (qint64(Le32At(file, 48)) + 1) * 512;
    const qint64 miniFat = (qint64(Le32At(file, 60)) + 1) * 512;
    const qint64 workbook = directory + 128; // the entry after the root
    const struct {
        const char* what;
        qint64 offset;
        quint32 value;
        bool loads;
    } damage[] = {
        {"short-sector chain loops", miniFat, 0, true},
        {"stream longer than its chain", workbook + 120, 4000, true},
        {"first short sector past the table", workbook + 116, 5000, true},
        {"root's child past the directory", directory + 76, 77, true},
        {"no allocation-table sector", 44, 0, false},
        {"allocation-table sector outside the file", 76, 0x7FFF, false},
        {"directory chain starts past the table", 48, 0x10000, false},
    };
    for (const auto& d : damage) {
        QByteArray bytes = file;
        qToLittleEndian<quint32>(d.value, bytes.data() + d.offset);
        CXlsCompoundFile broken;
        const int loaded = broken.Load(bytes);
        EXPECT_EQ(loaded == 0, d.loads) << d.what;
        if (loaded == 0) {
            EXPECT_EQ(broken.ReadStream(QStringLiteral("Workbook"), &stream), 1) << d.what;
        }
        EXPECT_FALSE(broken.ErrorText().isEmpty()) << d.what;
    }
}

// A compound file written around one stream gives that stream back, also where its allocation
// table takes more than one sector; a short stream is padded with zeros to the cutoff.
TEST(XlsCompoundFile, OneStreamFileReadsBack)
{
    for (const qsizetype size : {qsizetype(10), qsizetype(5000), qsizetype(4096) * 1023 + 1}) {
        SCOPED_TRACE(size);
        QByteArray stream(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            stream[i] = char(i * 7 + i / 4096);
        const QByteArray file = CXlsCompoundFile::OneStreamFile(QStringLiteral("Workbook"), stream);
        CXlsCompoundFile container;
        ASSERT_EQ(container.Load(file), 0) << container.ErrorText().toStdString();
        QByteArray back;
        ASSERT_EQ(container.ReadStream(QStringLiteral("Workbook"), &back), 0) << container.ErrorText().toStdString();
        EXPECT_EQ(back, size < 4096 ? stream + QByteArray(4096 - size, '\0') : stream);
        EXPECT_EQ(container.ReadStream(QStringLiteral("Book"), &back), 2);
    }
}

// Each cell's style and value, the format codes by style, and the workbooks that are not read:
// older versions and encrypted ones answer 2, records cut short are damage.
TEST(XlsFormatRecords, CellStylesAndWhatIsNotRead)
{
    const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath("excel/formats.xls")));
    ASSERT_FALSE(stream.isEmpty());
    CXlsFormatRecords records;
    ASSERT_EQ(records.LoadWorkbook(stream), 0) << records.ErrorText().toStdString();
    EXPECT_EQ(records.SheetNames(), QStringList({"Formats"}));
    ASSERT_EQ(records.ReadSheet(QStringLiteral("Formats")), 0) << records.ErrorText().toStdString();
    const CXlsFormatRecords::Cell* date = records.Find(1, 2); // second cell of the MULRK
    ASSERT_TRUE(date);
    EXPECT_EQ(date->number, 45296);
    EXPECT_EQ(records.FormatCode(date->xf), QString::fromUtf8("yyyy\"年\"m\"月\"d\"日\""));
    const CXlsFormatRecords::Cell* custom = records.Find(0, 0);
    ASSERT_TRUE(custom);
    EXPECT_EQ(records.FormatCode(custom->xf), QString::fromUtf8("#,##0,\"千\""));
    EXPECT_EQ(records.FormatCode(9999), "General");
    EXPECT_FALSE(records.Find(0, 3));
    EXPECT_EQ(records.ReadSheet(QStringLiteral("Other")), 1);

    // The sheet's records cut inside a record, then inside the global records.
    ASSERT_EQ(records.LoadWorkbook(stream.left(stream.size() - 7)), 0);
    EXPECT_EQ(records.ReadSheet(QStringLiteral("Formats")), 1);
    EXPECT_TRUE(records.ErrorText().contains("without EOF")) << records.ErrorText().toStdString();
    EXPECT_EQ(records.LoadWorkbook(stream.left(100)), 1);
    EXPECT_FALSE(records.ErrorText().isEmpty());

    QByteArray older = stream;
    qToLittleEndian<quint16>(0x0500, older.data() + 4);
    EXPECT_EQ(records.LoadWorkbook(older), 2);
    const QByteArray encrypted = stream.left(20) + QByteArray("\x2F\x00\x02\x00\x00\x00", 6) + stream.mid(20);
    EXPECT_EQ(records.LoadWorkbook(encrypted), 2);
}

// A number stored as the result of a formula that can only show text is not taken (tokens.xls:
// every formula stores 0): `&`, text functions and constants, also through parentheses, and
// IF and CHOOSE whose every result is a text; the cells of a shared formula follow the formula
// they point at.
TEST(XlsFormatRecords, ANumberStoredForATextFormulaIsNotTaken)
{
    const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath("excel/tokens.xls")));
    CXlsFormatRecords records;
    ASSERT_EQ(records.LoadWorkbook(stream), 0) << records.ErrorText().toStdString();
    ASSERT_EQ(records.ReadSheet(QStringLiteral("tokens")), 0) << records.ErrorText().toStdString();
    const struct {
        const char* formula;
        bool text;
    } cases[] = {
        {"\"a\"&\"b\"", true}, {"(\"a\"&\"b\")", true}, {"UPPER(\"a\")", true}, {"LEFT(\"ab\",1)", true},
        {"\"a\"", true}, {"CHOOSE(1,\"a\",\"b\")&\"\"", true}, {"LEN(\"a\"&\"b\")", false},
        {"IF(TRUE,\"a\",\"b\")", true}, {"1+2", false}, {"CHOOSE(1,\"a\",\"b\")", true},
        {"shared A10&\"x\", first cell", true}, {"shared A11&\"x\"", true},
        {"shared A12*2, first cell", false}, {"shared A13*2", false},
    };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].formula);
        const CXlsFormatRecords::Cell* cell = records.Find(row, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->kind, cases[row].text ? CXlsFormatRecords::Cell::kUnknown : CXlsFormatRecords::Cell::kNumber);
        if (cases[row].text) {
            EXPECT_EQ(cell->why, CXlsFormatRecords::Cell::kTextAsNumber);
        }
    }
}

// LibreOffice saves 0 for every formula result that shows a text and that it did not calculate
// again (references.xls, sheet "選択"): a plain reference reads the text of its cell, on another
// sheet or through another reference; a formula that may show a text or a number (IF, CHOOSE, the
// lookups) is not known where it stores 0, unless the cells it reads show that it picks that 0.
// OFFSET and INDIRECT, which it calculates on every load, keep their texts. The same 0 in a
// workbook whose BOF records the history of the program that saved it (trusted.xls, calculated
// by gnumeric) is the number it shows.
TEST(XlsFormatRecords, AZeroThatMayStandForATextIsNotTaken)
{
    using Cell = CXlsFormatRecords::Cell;
    const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath("excel/references.xls")));
    CXlsFormatRecords records;
    ASSERT_EQ(records.LoadWorkbook(stream), 0) << records.ErrorText().toStdString();
    ASSERT_EQ(records.ReadSheet(QStringLiteral("選択")), 0) << records.ErrorText().toStdString();
    const struct {
        const char* formula;
        Cell::Why why; // of a kUnknown cell
        const char* text = nullptr; // else the text it shows ("" for the number 0)
    } cases[] = {
        {"IF(Names!B2>1000,\"高額\",\"通常\")", Cell::kTextAsNumber},
        {"IF(ISERROR(Names!A2),\"\",Names!A2)", Cell::kTextAsNumber},
        {"CHOOSE(2,\"a\",\"b\")", Cell::kTextAsNumber},
        {"VLOOKUP(\"鉛筆\",Names!A2:B5,1,FALSE)", Cell::kTextAsNumber}, // column A holds texts
        {"HLOOKUP(\"名前\",Names!A1:B5,2,FALSE)", Cell::kTextAsNumber}, // picks a text
        {"LOOKUP(80,Names!B2:B5,Names!A2:A5)", Cell::kTextAsNumber},
        {"INDEX(Names!A2:B5,2,1)", Cell::kTextAsNumber},                // picks a text
        {"OFFSET(Names!A1,1,0)", Cell::kNotStored, "万年筆　黒"},
        {"INDIRECT(\"Names!A3\")", Cell::kNotStored, "鉛筆"},
        {"IF(Names!B2<1000,\"安\",0)", Cell::kNotStored, ""},           // 1500 < 1000 picks its 0
        {"Names!A2", Cell::kNotStored, "万年筆　黒"},
        {"B11", Cell::kNotStored, "万年筆　黒"},
    };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].formula);
        const Cell* cell = records.Find(row, 1);
        ASSERT_TRUE(cell);
        if (cases[row].text && !*cases[row].text) {
            ASSERT_EQ(cell->kind, Cell::kNumber);
            EXPECT_EQ(cell->number, 0);
        } else if (cases[row].text) {
            ASSERT_EQ(cell->kind, Cell::kText);
            EXPECT_EQ(records.Text(*cell), QString::fromUtf8(cases[row].text));
        } else {
            ASSERT_EQ(cell->kind, Cell::kUnknown);
            EXPECT_EQ(cell->why, cases[row].why);
        }
    }

    // 299 references, each to the cell below, down to a text; two cells that refer to each other.
    ASSERT_EQ(records.ReadSheet(QStringLiteral("鎖")), 0) << records.ErrorText().toStdString();
    for (int row = 0; row < 300; ++row) {
        const Cell* cell = records.Find(row, 0);
        ASSERT_TRUE(cell && cell->kind == Cell::kText) << row;
        EXPECT_EQ(records.Text(*cell), QString::fromUtf8("終わり")) << row;
    }
    ASSERT_EQ(records.ReadSheet(QStringLiteral("循環")), 0) << records.ErrorText().toStdString();
    for (int column : {0, 1}) {
        ASSERT_TRUE(records.Find(0, column));
        EXPECT_EQ(records.Find(0, column)->kind, Cell::kUnknown) << column;
    }

    const QByteArray trusted = WorkbookStream(ReadAllBytes(TestDataPath("excel/trusted.xls")));
    ASSERT_EQ(records.LoadWorkbook(trusted), 0) << records.ErrorText().toStdString();
    ASSERT_EQ(records.ReadSheet(QStringLiteral("安い")), 0) << records.ErrorText().toStdString();
    const Cell* zero = records.Find(1, 2);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->kind, Cell::kNumber);
    EXPECT_EQ(zero->number, 0);
}

// A 0 that LibreOffice may have saved for a text is judged by its own formula alone. Its save
// of a workbook it calculated (lookups.xls) and of one whose results it kept (lookupscached.xls:
// 0 for each text, the numbers kept, the texts only of INDIRECT and of what depends on it) read
// alike: a lookup that picks a 0 (紙's price, a column of stocks) reads it, one that picks a
// text is named. In one where it calculated only the IF whose input changed (partly.xls), that
// IF's text reads and the lookups beside it are judged as above, not by it. Of a workbook xlwt
// wrote (script.xls), a plain reference reads its cell though its own result is a placeholder;
// one to a formula without a result is not known.
TEST(XlsFormatRecords, AZeroIsJudgedByItsOwnFormula)
{
    using Cell = CXlsFormatRecords::Cell;
    const auto load = [](const char* name, const char* sheet, CXlsFormatRecords* records) {
        const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath(QStringLiteral("excel/") + name)));
        return records->LoadWorkbook(stream) == 0 && records->ReadSheet(QString::fromUtf8(sheet)) == 0;
    };
    const struct {
        const char* book;
        const char* sheet;
        int row, column;
        Cell::Kind kind;
        double number = 0;     // of a kNumber cell
        Cell::Why why = Cell::kNotStored; // of a kUnknown cell
        const char* text = nullptr;       // of a kText cell
    } cases[] = {
        {"lookups.xls", "一覧", 2, 2, Cell::kNumber, 0},                  // 紙's price
        {"lookups.xls", "一覧", 1, 3, Cell::kNumber, 0},                  // ペン's stock
        {"lookups.xls", "一覧", 4, 2, Cell::kText, 0, Cell::kNotStored, "未定"},
        {"lookups.xls", "在庫", 1, 1, Cell::kNumber, 0},
        {"lookupscached.xls", "一覧", 1, 1, Cell::kUnknown, 0, Cell::kTextAsNumber},
        {"lookupscached.xls", "一覧", 1, 2, Cell::kNumber, 600},
        {"lookupscached.xls", "一覧", 2, 2, Cell::kNumber, 0},                  // 紙's price
        {"lookupscached.xls", "一覧", 4, 2, Cell::kUnknown, 0, Cell::kTextAsNumber}, // 未定
        {"lookupscached.xls", "一覧", 1, 3, Cell::kNumber, 0},
        {"lookupscached.xls", "在庫", 3, 1, Cell::kNumber, 0},
        {"lookupscached.xls", "間接", 1, 2, Cell::kText, 0, Cell::kNotStored, "ペン様"},
        {"partly.xls", "設定", 1, 2, Cell::kText, 0, Cell::kNotStored, "高"},
        {"partly.xls", "一覧", 1, 1, Cell::kUnknown, 0, Cell::kTextAsNumber}, // IFERROR(VLOOKUP(…),"未登録")
        {"partly.xls", "一覧", 5, 1, Cell::kUnknown, 0, Cell::kTextAsNumber}, // 未登録
        {"partly.xls", "一覧", 1, 2, Cell::kNumber, 600},
        {"partly.xls", "一覧", 2, 2, Cell::kNumber, 0},                       // 紙's price
        {"partly.xls", "一覧", 4, 2, Cell::kUnknown, 0, Cell::kTextAsNumber}, // 未定
        {"script.xls", "参照", 1, 0, Cell::kText, 0, Cell::kNotStored, "茶"},
        {"script.xls", "参照", 1, 1, Cell::kNumber, 1500},
        {"script.xls", "参照", 1, 2, Cell::kNumber, 0},
        {"script.xls", "参照", 2, 1, Cell::kUnknown, 0, Cell::kPlaceholder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.book) + " " + c.sheet + " " + std::to_string(c.row) + "," + std::to_string(c.column));
        CXlsFormatRecords records;
        ASSERT_TRUE(load(c.book, c.sheet, &records)) << records.ErrorText().toStdString();
        const Cell* cell = records.Find(c.row, c.column);
        ASSERT_TRUE(cell);
        ASSERT_EQ(cell->kind, c.kind);
        if (c.kind == Cell::kNumber) {
            EXPECT_EQ(cell->number, c.number);
        } else if (c.kind == Cell::kUnknown) {
            EXPECT_EQ(cell->why, c.why);
        } else {
            EXPECT_EQ(records.Text(*cell), QString::fromUtf8(c.text));
        }
    }
}

// LibreOffice's first save of a new document (firstsave.xls) stores an empty text for a SUM over a
// cell formatted as text, and for a plain reference to a number formatted so: a formula that can
// give only a number shows the value its cells give, a reference its cell; where the cells do not
// settle it (a COUNTIF), it is not known. A reference to a text shows it.
TEST(XlsFormatRecords, AStoredEmptyTextOfANumberFormulaIsWorkedOut)
{
    using Cell = CXlsFormatRecords::Cell;
    CXlsFormatRecords records;
    const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath("excel/firstsave.xls")));
    ASSERT_EQ(records.LoadWorkbook(stream), 0) << records.ErrorText().toStdString();
    ASSERT_EQ(records.ReadSheet(QStringLiteral("合計")), 0) << records.ErrorText().toStdString();
    // SUM(B2:C2), IF(B2>0,SUM(B2:C2),0), IFERROR(SUM(B2:C2),0), =C3 (7 formatted as text)
    for (const auto& [column, number] : {std::pair{3, 120.0}, {4, 120.0}, {5, 120.0}, {6, 7.0}}) {
        const Cell* cell = records.Find(1, column);
        ASSERT_TRUE(cell) << column;
        EXPECT_EQ(cell->kind, Cell::kNumber) << column;
        EXPECT_EQ(cell->number, number) << column;
    }
    const Cell* text = records.Find(1, 7); // =C2, the text "5"
    ASSERT_TRUE(text);
    ASSERT_EQ(text->kind, Cell::kText);
    EXPECT_EQ(records.Text(*text), QStringLiteral("5"));
    ASSERT_EQ(records.ReadSheet(QStringLiteral("件数")), 0) << records.ErrorText().toStdString();
    const Cell* counted = records.Find(1, 2); // SUM(A2:B2,COUNTIF(A2:B2,">0"))
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->kind, Cell::kUnknown);
    EXPECT_EQ(counted->why, Cell::kEmptyText);
}

// A workbook LibreOffice calculated in full (calculated.xls: each sheet one kind of formula in
// E2:E5 over a price in C, a stock in D, a code text in F) reads as LibreOffice shows it wherever
// the cells a formula reads settle what it shows; a COUNTIF, which the program does not work
// out, stays unknown. A text key is found among numbers that show it ("2002" past the number
// 2002, the number 1 by its key) but not where a number shows it first, since spreadsheets do not
// agree there: LibreOffice takes "001" for 1 in `000`. Where LibreOffice kept the results it was
// given (textkeys.xls: 0 for each text), such a lookup, and a text that equals the key only under
// full case folding (ἀι and ᾈ), is not known, where simple folding read 0.
TEST(XlsFormatRecords, ALibreOfficeWorkbookReadsWhereItsCellsSettleWhatItShows)
{
    using Cell = CXlsFormatRecords::Cell;
    const struct {
        const char* book;
        const char* sheet;
        int column;
        std::vector<const char*> shown; // from row 2 down: "n:" a number, "t:" a text, "#" an error, "?" not known
    } cases[] = {
        {"calculated.xls", "空文字", 4, {"n:0", "n:5", "t:", "n:3"}},             // IF(D2="","",D2)
        {"calculated.xls", "割算", 4, {"t:", "n:0", "t:", "t:"}},                 // IFERROR(C2/D2,"")
        {"calculated.xls", "且つ", 4, {"n:0", "n:0", "n:0", "t:○"}},             // IF(AND(C2>0,D2>0),"○",0)
        {"calculated.xls", "合計", 4, {"n:0", "n:0", "t:高", "n:0"}},             // IF(SUM(C2:D2)>1000,"高",0)
        {"calculated.xls", "数値", 4, {"n:600", "n:0", "n:1800", "t:-"}},         // IF(ISNUMBER(C2),C2,"-")
        {"calculated.xls", "又は", 4, {"n:0", "t:在庫", "n:0", "t:在庫"}},         // IF(OR(D2=0,D2=""),0,"在庫")
        {"calculated.xls", "選択値", 4, {"n:0", "t:小", "t:大", "n:0"}},          // CHOOSE(VALUE(F2),"小",0,"大")
        {"calculated.xls", "選択式", 4, {"n:0", "t:五", "n:0", "t:三"}},          // CHOOSE(D2+1,0,"一",…,"五")
        {"calculated.xls", "真", 4, {"n:0", "n:5", "n:0", "n:3"}},                // IF(TRUE(),D2,"x")
        {"calculated.xls", "入れ子", 4, {"t:無", "t:有", "n:0", "t:有"}},         // IF(D2="",0,IF(D2>0,"有","無"))
        {"calculated.xls", "乗算", 4, {"t:非零", "n:0", "t:非零", "#VALUE!"}},    // IF(C2*1=0,0,"非零")
        {"calculated.xls", "文字", 4, {"n:0", "n:0", "n:0", "t:文字"}},           // IF(ISTEXT(C2),"文字",0)
        {"calculated.xls", "空白", 4, {"n:0", "n:0", "t:空", "n:0"}},             // IF(ISBLANK(D2),"空",0)
        {"calculated.xls", "誤り", 4, {"t:誤", "n:0", "t:誤", "t:誤"}},           // IF(ISERROR(C2/D2),"誤",0)
        {"calculated.xls", "否定", 4, {"n:0", "t:有", "n:0", "t:有"}},            // IF(NOT(D2>0),0,"有")
        {"calculated.xls", "比較", 4, {"t:筆", "n:0", "n:0", "n:0"}},             // IF(B2="ペン","筆",0)
        {"calculated.xls", "未決", 4, {"?", "?", "?", "?"}},                      // IF(COUNTIF(C2:D2,">0")=2,"○",0)
        // VLOOKUP("2002"), VLOOKUP(1), MATCH("2002"), VLOOKUP("001"), VLOOKUP("1001") over
        // 1001, "1001", "2002", 2002, 1 in `000`, "x"
        {"calculated.xls", "番号", 2, {"n:0", "n:0", "n:3", "?", "?"}},
        {"textkeys.xls", "番号", 2, {"?", "?"}}, // VLOOKUP("1001"), VLOOKUP("001"): ペン and 紙
        {"textkeys.xls", "字形", 2, {"?", "?"}}, // VLOOKUP("ᾈ") and IF(A2="ᾈ","甲",0) over ἀι: 甲
        // VLOOKUP("A"), VLOOKUP("c"), VLOOKUP("1.5") over 1.5, "A", "B", 2, 1/3, "c": a number
        // shows only digits and a point (1.5; 1/3 cut at a length each program chooses), so a
        // letter key passes it; LibreOffice takes "1.5" for 1.5
        {"firstsave.xls", "キー", 2, {"n:0", "n:0", "?"}},
        // over 5, -2, 0.5, 0, "x": IF(A2=FALSE(),"偽",0), IF(A2<TRUE(),0,"大") (a boolean is no
        // number to one spreadsheet, 0 or 1 to the other: the texts are as stored)
        {"firstsave.xls", "真偽", 1, {"n:0", "n:0", "n:0", "t:偽", "n:0"}},
        {"firstsave.xls", "真偽", 2, {"t:大", "n:0", "n:0", "n:0", "t:大"}},
    };
    for (const auto& c : cases) {
        CXlsFormatRecords records;
        const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath(QStringLiteral("excel/") + c.book)));
        ASSERT_EQ(records.LoadWorkbook(stream), 0) << records.ErrorText().toStdString();
        ASSERT_EQ(records.ReadSheet(QString::fromUtf8(c.sheet)), 0) << records.ErrorText().toStdString();
        for (size_t row = 0; row < c.shown.size(); ++row) {
            SCOPED_TRACE(std::string(c.book) + " " + c.sheet + " row " + std::to_string(row + 2));
            const Cell* cell = records.Find(int(row) + 1, c.column);
            ASSERT_TRUE(cell);
            QString shown = QStringLiteral("?");
            if (cell->kind == Cell::kNumber)
                shown = QStringLiteral("n:") + QString::number(cell->number);
            else if (cell->kind == Cell::kText)
                shown = QStringLiteral("t:") + records.Text(*cell);
            else if (cell->kind == Cell::kError)
                shown = CXlsFormatRecords::ErrorValueText(int(cell->number));
            EXPECT_EQ(shown, QString::fromUtf8(c.shown[row]));
            if (cell->kind == Cell::kUnknown) {
                EXPECT_EQ(cell->why, Cell::kMayShowText);
            }
        }
    }
}

// A workbook whose one long text runs on through several CONTINUE records of its shared string
// table (longtextlo.xls from LibreOffice, longtext.xls from xlwt), rewritten for a reader that
// needs no texts: its strings become placeholders, fewer bytes, and the sheets moved with them
// still read the same cells, each text "?".
TEST(XlsFormatRecords, AStreamWithoutTextsKeepsItsSheetsAndCells)
{
    using Cell = CXlsFormatRecords::Cell;
    for (const auto& [name, length] : {std::pair{"longtextlo.xls", 12000}, {"longtext.xls", 9000}}) {
        SCOPED_TRACE(name);
        CXlsFormatRecords book, bare;
        const QByteArray stream = WorkbookStream(ReadAllBytes(TestDataPath(QStringLiteral("excel/") + name)));
        ASSERT_EQ(book.LoadWorkbook(stream), 0) << book.ErrorText().toStdString();
        const QByteArray rewritten = book.StreamWithoutTexts();
        EXPECT_LT(rewritten.size(), stream.size() - 2 * length);
        ASSERT_EQ(bare.LoadWorkbook(rewritten), 0) << bare.ErrorText().toStdString();
        ASSERT_EQ(bare.SheetNames(), QStringList({"長文", "普通"}));
        for (const QString& sheet : bare.SheetNames()) {
            ASSERT_EQ(book.ReadSheet(sheet), 0) << book.ErrorText().toStdString();
            ASSERT_EQ(bare.ReadSheet(sheet), 0) << bare.ErrorText().toStdString();
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 2; ++column) {
                    const Cell* cell = book.Find(row, column);
                    const Cell* placeholder = bare.Find(row, column);
                    ASSERT_EQ(!cell, !placeholder) << row << "," << column;
                    if (!cell)
                        continue;
                    EXPECT_EQ(placeholder->kind, cell->kind);
                    EXPECT_EQ(placeholder->number, cell->number);
                    if (cell->kind == Cell::kText) {
                        EXPECT_EQ(bare.Text(*placeholder), QStringLiteral("?"));
                    }
                }
            }
        }
        ASSERT_EQ(book.ReadSheet(QStringLiteral("長文")), 0);
        const Cell* text = book.Find(1, 1);
        ASSERT_TRUE(text);
        EXPECT_EQ(book.Text(*text).size(), length);
    }
}
