#include "platform/SheetWorkbook.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

TEST(XlsWorkbook, ReadsNamesAndCellsOfALegacyWorkbook)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/sample.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->SheetNames(), QStringList({"Data", "Other"}));
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0);
    const QList<QPair<int, QStringList>> expected = {
        {0, {"名前", "値", "日付"}},
        {1, {"りんご", "1.5", "2024/1/5"}},
        {3, {"a\nb", "42", "", "end"}},
    };
    EXPECT_EQ(rows, expected);
}

// Each cell of a legacy workbook through its own number format (custom FORMAT records and the
// Japanese built-ins), from every kind of cell record that carries a style: NUMBER, RK, MULRK,
// LABELSST, BOOLERR and a FORMULA's cached result (which FreeXL does not read). The workbook
// stream is a short one, inside the compound file's short-sector container.
TEST(XlsWorkbook, CellsComeOutThroughTheirNumberFormats)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/formats.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->SheetNames(), QStringList({"Formats"}));
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    const QList<QPair<int, QStringList>> expected = {
        {0, {"1,235千", "¥1,234", "neg"}},
        {1, {"山田 様", "令和六年一月五日", "2024年1月5日", "123.5百万"}},
        {2, {"TRUE", "12:00", "1,235"}},
        // literal between digits, built-ins 37 to 40, General, rounding, the minus of a zero, 元年
        {3, {"123-4567", "-1,234", "-1,234", "-1,234.50", "-1,234.50", "0.333333333", "1.01", "-0.00", "令和元年5月1日"}},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(book->UnrenderedFormats().isEmpty());
}

// A FORMULA record's cached result as the spreadsheet shows it; a text result whose STRING
// record is missing is not stored, and the read stops naming the cell.
TEST(XlsWorkbook, FormulaResultsAsStoredAndATextResultThatIsNotNamesItsCell)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/formulas.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    const QStringList sheets = {"number", "text", "empty", "bool", "error", "nostring", "onload"};
    ASSERT_EQ(book->SheetNames(), sheets);
    const QStringList shown = {"1500", "千五百", "", "TRUE", "#DIV/0!"};
    for (int i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(sheets[i].toStdString());
        QList<QPair<int, QStringList>> rows;
        const int rc = book->ReadSheet(i, [&](int r, const QStringList& c) { return rows.append({r, c}), true; });
        if (i < shown.size()) {
            ASSERT_EQ(rc, 0) << book->ErrorText().toStdString();
            QStringList second = {"茶", "100"};
            if (!shown[i].isEmpty())
                second << shown[i];
            EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{{0, {"名前", "価格"}}, {1, second}}));
            EXPECT_TRUE(book->UnstoredFormulaCell().isEmpty());
        } else {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(book->UnstoredFormulaCell(), "C2");
            EXPECT_TRUE(book->ErrorText().contains("C2")) << book->ErrorText().toStdString();
        }
    }
}

// A script library (script.xls, written by xlwt) stores an empty text as every formula's result
// and no RECALCID: the result is a placeholder, so the formula is named; the other sheet reads.
TEST(XlsWorkbook, APlaceholderFormulaResultNamesItsCell)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/script.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    QList<QPair<int, QStringList>> rows;
    EXPECT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 1);
    EXPECT_EQ(book->UnstoredFormulaCell(), "C3");
    EXPECT_TRUE(book->ErrorText().contains("placeholder")) << book->ErrorText().toStdString();
    rows.clear();
    EXPECT_EQ(book->ReadSheet(1, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{{0, {"名前", "価格"}}, {1, {"茶", "1500"}}}));
}

// A workbook older than BIFF8 (older.xls, BIFF5) is read through FreeXL alone, which leaves
// formula results out: a formula is named, never read as empty.
TEST(XlsWorkbook, AFormulaInAnOlderWorkbookNamesItsCell)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/older.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->SheetNames(), QStringList({"formula", "plain"}));
    QList<QPair<int, QStringList>> rows;
    EXPECT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 1);
    EXPECT_EQ(book->UnstoredFormulaCell(), "C2");
    rows.clear();
    EXPECT_EQ(book->ReadSheet(1, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{{0, {"x"}}}));
}

// A workbook a spreadsheet saved again as .xls with 0 for each text formula's result
// (resaved.xls): the text formula is named with its cell, through a shared formula (C2 of "説明")
// and on its own (B2 of "略"); a numeric formula's stored result reads.
TEST(XlsWorkbook, ATextFormulaSavedAsANumberNamesItsCell)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/resaved.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->SheetNames(), QStringList({"説明", "略", "倍"}));
    const auto read = [&](int sheet, QList<QPair<int, QStringList>>* rows) {
        return book->ReadSheet(sheet, [&](int r, const QStringList& c) { return rows->append({r, c}), true; });
    };
    QList<QPair<int, QStringList>> rows;
    for (const auto& [sheet, cell] : {std::pair{0, "C2"}, std::pair{1, "B2"}}) {
        EXPECT_EQ(read(sheet, &rows), 1);
        EXPECT_EQ(book->UnstoredFormulaCell(), cell);
        EXPECT_TRUE(book->ErrorText().contains("makes text")) << book->ErrorText().toStdString();
    }
    rows.clear();
    ASSERT_EQ(read(2, &rows), 0) << book->ErrorText().toStdString();
    const QList<QPair<int, QStringList>> expected = {
        {0, {"名前", "価格", "倍"}}, {1, {"万年筆", "1500", "3000"}}, {2, {"鉛筆", "80", "160"}}, {3, {"消しゴム", "120", "240"}},
    };
    EXPECT_EQ(rows, expected);
}

// A workbook LibreOffice saved with 0 for every result that shows a text (references.xls): plain
// references read what their cells show, on another sheet and through another reference, as do
// the numbers its IF and INDEX show, a 0 among them; the IF of sheet "説明" shows a text that is
// not known, and the read stops naming it. The same 0 of an IF calculated by gnumeric, which
// records its history as the program that keeps results does, is read (trusted.xls).
TEST(XlsWorkbook, AReferenceReadsWhatItsCellShowsAndAZeroThatMayBeATextIsNamed)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/references.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    const auto read = [](CSheetWorkbook& workbook, int sheet, QList<QPair<int, QStringList>>* rows) {
        return workbook.ReadSheet(sheet, [&](int r, const QStringList& c) { return rows->append({r, c}), true; });
    };
    ASSERT_EQ(book->SheetNames().mid(0, 3), QStringList({"Names", "参照", "説明"}));
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(read(*book, 1, &rows), 0) << book->ErrorText().toStdString();
    const QList<QPair<int, QStringList>> expected = {
        {0, {"商品名", "価格", "同", "高い", "値"}},
        {1, {"万年筆　黒", "1500", "万年筆　黒", "1", "1500"}},
        {2, {"鉛筆", "80", "鉛筆", "0", "80"}},
        {3, {"消しゴム", "120", "消しゴム", "0", "120"}},
        {4, {"定規", "0", "定規", "0", "0"}},
    };
    EXPECT_EQ(rows, expected);
    rows.clear();
    EXPECT_EQ(read(*book, 2, &rows), 1);
    EXPECT_EQ(book->UnstoredFormulaCell(), "C2");
    EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{{0, {"商品名", "価格", "説明"}}}));

    auto trusted = CSheetWorkbook::Open(TestDataPath("excel/trusted.xls"), &error);
    ASSERT_TRUE(trusted) << error.toStdString();
    rows.clear();
    ASSERT_EQ(read(*trusted, 0, &rows), 0) << trusted->ErrorText().toStdString();
    EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{
                        {0, {"名前", "価格", "安い"}}, {1, {"万年筆", "1500", "0"}}, {2, {"鉛筆", "80", "安"}}}));
}

// Rich-text cells read their text in every version: gnumeric's BIFF8 (RSTRING records), its BIFF5
// (RSTRING in code page 932), its file with both streams, and LibreOffice's save, which keeps
// them in the shared string table with a formatting run at each change of font or script; its
// 300 texts of sheet "多数" run on through CONTINUE records that begin inside a text.
TEST(XlsWorkbook, RichTextCellsReadTheirText)
{
    QList<QPair<int, QStringList>> many;
    for (int r = 1; r <= 300; ++r)
        many.append({r - 1, {QStringLiteral("第%1行 row %1 日本語とEnglish").arg(r) + QString(r % 7, u'あ')}});
    const QList<QPair<int, QStringList>> expected = {
        {0, {"商品名", "価格"}}, {1, {"万年筆 black", "1500"}}, {2, {"Pencil 鉛筆", "80"}},
    };
    for (const char* name : {"rich.xls", "rich5.xls", "richdual.xls", "richlo.xls"}) {
        SCOPED_TRACE(name);
        QString error;
        auto book = CSheetWorkbook::Open(TestDataPath(QStringLiteral("excel/") + name), &error);
        ASSERT_TRUE(book) << error.toStdString();
        EXPECT_EQ(book->SheetNames(), QStringList({"商品", "多数"}));
        for (int sheet : {0, 1}) {
            QList<QPair<int, QStringList>> rows;
            ASSERT_EQ(book->ReadSheet(sheet, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
                << book->ErrorText().toStdString();
            EXPECT_EQ(rows, sheet == 0 ? expected : many);
        }
    }
}

// A workbook that holds an older "Book" stream beside its "Workbook" stream (dual.xls, whose
// "Book" has "?" for each Japanese character) reads its names and cells from "Workbook" alone.
TEST(XlsWorkbook, ADualStreamWorkbookReadsItsWorkbookStream)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/dual.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->SheetNames(), QStringList({"商品"}));
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    const QList<QPair<int, QStringList>> expected = {
        {0, {"名前", "価格", "漢字"}}, {1, {"万年筆", "1500", "漢字"}}, {2, {"鉛筆", "80.5", "日本語"}},
    };
    EXPECT_EQ(rows, expected);
}

TEST(XlsWorkbook, ADamagedCompoundFileFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xls");
    QByteArray bytes = ReadAllBytes(TestDataPath("excel/sample.xls"));
    ASSERT_FALSE(bytes.isEmpty());
    bytes.truncate(700); // header and FAT, no workbook stream
    ASSERT_TRUE(WriteAllBytes(path, bytes));
    QString error;
    bool unsupported = true;
    EXPECT_FALSE(CSheetWorkbook::Open(path, &error, &unsupported));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(unsupported);
}

// A sound workbook that the legacy library fails on (sample.xls with the code page 65001, which
// it does not know and a workbook of Unicode texts never uses; it reported success without a
// workbook) is told from damage: the failure is the reader's, and the reason names the library.
// With a sheet whose records do not read besides, it is damage.
TEST(XlsWorkbook, ASoundWorkbookTheLibraryFailsOnIsToldFromDamage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("codepage.xls");
    QByteArray bytes = ReadAllBytes(TestDataPath("excel/sample.xls"));
    const qsizetype codePage = bytes.indexOf(QByteArray("\x42\x00\x02\x00\xb0\x04", 6)); // CODEPAGE 1200
    const qsizetype sheet = bytes.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x10\x00", 8)); // a worksheet's BOF
    ASSERT_GT(codePage, 0);
    ASSERT_GT(sheet, 0);
    bytes.replace(codePage + 4, 2, QByteArray("\xe9\xfd", 2));
    for (const bool damaged : {false, true}) {
        ASSERT_TRUE(WriteAllBytes(path, damaged ? QByteArray(bytes).replace(sheet, 1, "\x0a") : bytes));
        QString error;
        bool unsupported = damaged;
        EXPECT_FALSE(CSheetWorkbook::Open(path, &error, &unsupported));
        EXPECT_EQ(unsupported, !damaged);
        EXPECT_EQ(error.contains("sound workbook"), !damaged) << error.toStdString();
    }
}

// Damage the legacy reader mishandles (found by fuzzing) fails cleanly: a directory entry whose
// name length exceeds the 64 bytes a name may have (it over-read its name buffer), and a header
// whose allocation-table sectors are missing or outside the file (it leaked, or reported success
// without a workbook).
TEST(XlsWorkbook, AHeaderOrDirectoryEntryOutOfBoundsFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.xls");
    const QByteArray sample = ReadAllBytes(TestDataPath("excel/sample.xls"));
    ASSERT_GT(sample.size(), 1024);
    const qint64 directory = (qFromLittleEndian<quint32>(sample.constData() + 48) + 1) * 512;
    const struct {
        qint64 offset;
        quint16 value;
    } damage[] = {
        {directory + 64, 66}, {directory + 64, 0xFFF5}, {directory + 128 + 64, 0xFFF5}, // name lengths
        {44, 0}, {44, 4}, {76, 0x7FFF},                                                  // FAT sectors
    };
    for (const auto& d : damage) {
        QByteArray bytes = sample;
        qToLittleEndian<quint16>(d.value, bytes.data() + d.offset);
        ASSERT_TRUE(WriteAllBytes(path, bytes));
        QString error;
        EXPECT_FALSE(CSheetWorkbook::Open(path, &error)) << d.value << " at " << d.offset;
        EXPECT_FALSE(error.isEmpty());
    }
}

// FreeXL over-reads a stack buffer while it converts a damaged workbook's strings (found by
// fuzzing; a sanitizer build stopped the whole program there). The read runs in a child process,
// so the worst it can do is fail the open; a sheet that does open still reads to the end. In the
// sanitizer build this test ended the test program before.
TEST(XlsWorkbook, AWorkbookItsLibraryOverReadsOnOnlyFails)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/overread.xls"), &error);
    if (!book) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    for (int i = 0; i < book->SheetNames().size(); ++i) {
        const int rc = book->ReadSheet(i, [](int, const QStringList&) { return true; });
        EXPECT_TRUE(rc == 0 || !book->ErrorText().isEmpty()) << i;
    }
}

// A lookup's 0 in a workbook LibreOffice calculated reads as 0 beside the texts it stored
// (lookups.xls). In one whose results it kept (lookupscached.xls) the lookups of a column of
// numbers read their 0s, and the first text it stored as 0 is named; so too where it calculated
// one IF beside them (partly.xls), whose text reads. Of xlwt's workbook (script.xls), plain
// references read their cells (an empty one as 0) up to the one that points at a formula
// without a result.
TEST(XlsWorkbook, ALookupShowingZeroIsReadWhereItsCellsShowIt)
{
    using Rows = QList<QPair<int, QStringList>>;
    const auto read = [](const char* name, int sheet, Rows* rows, QString* unstored) {
        QString error;
        auto book = CSheetWorkbook::Open(TestDataPath(QStringLiteral("excel/") + name), &error);
        if (!book)
            return -1;
        const int rc = book->ReadSheet(sheet, [&](int r, const QStringList& c) { return rows->append({r, c}), true; });
        *unstored = book->UnstoredFormulaCell();
        return rc;
    };
    Rows rows;
    QString unstored;
    EXPECT_EQ(read("lookups.xls", 1, &rows, &unstored), 0);
    EXPECT_EQ(rows, Rows({{0, {"コード", "名前", "価格", "在庫"}},
                          {1, {"a", "ペン", "600", "0"}},
                          {2, {"b", "紙", "0", "5"}},
                          {3, {"c", "箱", "1800", "0"}},
                          {4, {"d", "札", "未定", "3"}}}));
    rows.clear();
    EXPECT_EQ(read("lookupscached.xls", 2, &rows, &unstored), 0);
    EXPECT_EQ(rows, Rows({{0, {"コード", "在庫"}}, {1, {"a", "0"}}, {2, {"b", "5"}}, {3, {"c", "0"}}, {4, {"d", "3"}}}));
    rows.clear();
    EXPECT_EQ(read("lookupscached.xls", 1, &rows, &unstored), 1);
    EXPECT_EQ(unstored, "B2");
    rows.clear();
    EXPECT_EQ(read("partly.xls", 2, &rows, &unstored), 1);
    EXPECT_EQ(unstored, "B2");
    EXPECT_EQ(rows, Rows({{0, {"コード", "名前", "価格"}}}));
    rows.clear();
    EXPECT_EQ(read("partly.xls", 1, &rows, &unstored), 0);
    EXPECT_EQ(rows, Rows({{0, {"項目", "値", "判定"}}, {1, {"上限", "1500", "高"}}}));
    rows.clear();
    EXPECT_EQ(read("script.xls", 2, &rows, &unstored), 1);
    EXPECT_EQ(unstored, "B3");
    EXPECT_EQ(rows, Rows({{0, {"名前", "価格", "空"}}, {1, {"茶", "1500", "0"}}}));
}

// LibreOffice's first save of a new document (firstsave.xls) stores an empty text for a SUM over a
// cell formatted as text and for a reference to a number formatted so; they read as LibreOffice
// shows them, never empty. One whose cells do not settle it (a COUNTIF beside the SUM) is named.
TEST(XlsWorkbook, ANumberFormulaOverATextCellReadsItsValue)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/firstsave.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->SheetNames(), QStringList({"キー", "真偽", "合計", "件数"}));
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(book->ReadSheet(2, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{{0, {"品名", "単価", "数量", "合計", "条件", "誤り", "参照", "文字"}},
                                                    {1, {"ペン", "120", "5", "120", "120", "120", "7", "5"}},
                                                    {2, {"", "", "7"}}}));
    rows.clear();
    EXPECT_EQ(book->ReadSheet(3, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 1);
    EXPECT_EQ(book->UnstoredFormulaCell(), "C2");
    EXPECT_TRUE(book->ErrorText().contains("empty text")) << book->ErrorText().toStdString();
}

// A workbook whose one long text runs on through several CONTINUE records of its shared strings
// (longtextlo.xls: 12,000 characters from LibreOffice; longtext.xls: 9,000 from xlwt), where the
// legacy library reads memory it never wrote: every read gives the whole text, and the sheet
// beside it reads too, however often.
TEST(XlsWorkbook, ALongTextReadsWholeOnEveryRead)
{
    const QString text = QString(QStringLiteral("いろはにほへと　ちりぬるを　色は匂へど散りぬるを、我が世誰ぞ常ならむ。")).repeated(400);
    for (const auto& [name, length] : {std::pair{"longtextlo.xls", 12000}, {"longtext.xls", 9000}}) {
        SCOPED_TRACE(name);
        const QList<QPair<int, QStringList>> expected[] = {
            {{0, {"番号", "本文"}}, {1, {"1", text.left(length)}}, {2, {"2", "短い"}}},
            {{0, {"名前", "価格"}}, {1, {"茶", "1500"}}},
        };
        for (int run = 0; run < 10; ++run) {
            QString error;
            auto book = CSheetWorkbook::Open(TestDataPath(QStringLiteral("excel/") + name), &error);
            ASSERT_TRUE(book) << run << ": " << error.toStdString();
            ASSERT_EQ(book->SheetNames(), QStringList({"長文", "普通"}));
            for (int sheet : {run % 2, 1 - run % 2}) {
                QList<QPair<int, QStringList>> rows;
                ASSERT_EQ(book->ReadSheet(sheet, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
                    << run << ": " << book->ErrorText().toStdString();
                ASSERT_EQ(rows, expected[sheet]) << run;
            }
        }
    }
}

// LibreOffice's saves of Japanese numerals in the locale id ([$-1B000411], [$-1C000411],
// [$-1D000411], and [$-1B030411] with the era calendar), in .xls and .xlsx (numerals.xls,
// numerals.xlsx), read as the matching [DBNum1], [DBNum2] and [DBNum3] show them.
TEST(XlsWorkbook, LibreOfficeJapaneseNumeralsReadAsTheirDBNum)
{
    const QList<QPair<int, QStringList>> shown{{0, {"書式", "値"}},
                                               {1, {"[$-1B000411]General", "千二百三十四"}},
                                               {2, {"[$-1C000411]General", "壱阡弐百参拾四"}},
                                               {3, {"[DBNum3][$-411]0", "１２３４"}},
                                               {4, {"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\"", "令和六年一月五日"}},
                                               {5, {"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\"", "昭和六十四年一月七日"}}};
    for (const char* name : {"excel/numerals.xls", "excel/numerals.xlsx"}) {
        SCOPED_TRACE(name);
        QString error;
        auto book = CSheetWorkbook::Open(TestDataPath(name), &error);
        ASSERT_TRUE(book) << error.toStdString();
        QList<QPair<int, QStringList>> rows;
        ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
            << book->ErrorText().toStdString();
        EXPECT_EQ(rows, shown);
        EXPECT_TRUE(book->UnrenderedFormats().isEmpty()) << book->UnrenderedFormats().join(u' ').toStdString();
    }
}

// LibreOffice writes its era dates with the era calendar and Latin digits in the locale id
// ([$-1030411], era.xls): they read as it shows them.
TEST(XlsWorkbook, LibreOfficeEraDatesReadAsItShowsThem)
{
    QString error;
    auto book = CSheetWorkbook::Open(TestDataPath("excel/era.xls"), &error);
    ASSERT_TRUE(book) << error.toStdString();
    QList<QPair<int, QStringList>> rows;
    ASSERT_EQ(book->ReadSheet(0, [&](int r, const QStringList& c) { return rows.append({r, c}), true; }), 0)
        << book->ErrorText().toStdString();
    EXPECT_EQ(rows, (QList<QPair<int, QStringList>>{{0, {"日付", "長い", "短い"}},
                                                    {1, {"2019/4/30", "平成31年4月30日", "H31.4.30"}},
                                                    {2, {"2019/5/1", "令和1年5月1日", "R1.5.1"}},
                                                    {3, {"1989/1/7", "昭和64年1月7日", "S64.1.7"}},
                                                    {4, {"1989/1/8", "平成1年1月8日", "H1.1.8"}},
                                                    {5, {"2024/4/1", "令和6年4月1日", "R6.4.1"}}}));
    EXPECT_TRUE(book->UnrenderedFormats().isEmpty()) << book->UnrenderedFormats().join(u' ').toStdString();
}
