#pragma once
// What a legacy workbook stream (BIFF8 records) says about each cell, beside what FreeXL reads:
// the number format codes (FORMAT records, else the built-in formats of the Japanese locale), the
// format of each cell style (XF records), the date system, and for one sheet the style and the
// value every cell shows: numbers (NUMBER, RK, MULRK), texts (LABELSST from the shared string
// table, LABEL, and RSTRING: rich text, whose formatting runs are left out), booleans, errors,
// and formula results. Every record is checked against the stream's end; a record that does not
// fit is damage. Encrypted workbooks are not read (LoadWorkbook answers 2); of an older one (BIFF5
// and before, answer 2 with Older()) ReadOlderSheet reads the rich-text cells, which FreeXL leaves
// out, and finds where the formulas stand, since their results are not read.
//
// A formula's stored result is taken only where the file says it was calculated: not when the
// formula's flags ask for calculation on load, nor an empty text result in a workbook that no
// calculation engine marked (RECALCID) as calculated: script libraries store that result in
// place of any they cannot calculate. A stored text, boolean or error is what the formula shows,
// an empty text only where the formula may give a text: LibreOffice stores one for a number it
// calculated over a cell formatted as text, so a formula that gives only numbers, booleans or
// errors (a SUM, arithmetic) shows the value worked out from the cells it reads, a plain
// reference what its cell shows; where that is not known, what it shows is not known.
// A stored number is taken by what the formula's tokens can show (CXlsFormulaKinds):
// - a plain reference shows what its cell shows (a text, an error; a number as stored), on this
//   sheet or another, through chains of references, however long; a chain that comes back to
//   itself shows what is not known;
// - a formula that can only show text never shows the number: some spreadsheets save 0 there;
// - a formula that may show a number or a text (IF, CHOOSE, the lookups, ...) shows the number,
//   except a 0 in a workbook whose BOF records no history of the program that saved it:
//   LibreOffice leaves the history empty and saves 0 for each text result it kept from the
//   workbook it opened, calculating only the formulas whose cells changed, where the programs
//   that record it (Excel, gnumeric) save the text. Whether such a 0 is the formula's own result
//   is judged by that formula alone: where the walk works out from the cells it reads that it
//   shows the number 0 (a lookup that picks a 0, an IF whose condition they settle), or that it
//   can only show a number, the 0 is taken; never by what another formula stored, since one
//   calculated formula says nothing of the others.
// What such a formula shows is not known (kUnknown, with WhyText()). A plain reference whose own
// result is not taken (a placeholder) still shows what its cell shows.
#include "platform/XlsFormulaKinds.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <climits>
#include <functional>
#include <map>
#include <vector>

class CXlsFormatRecords : private CXlsFormulaKinds::Cells {
public:
    struct Cell {
        // What the cell shows. A boolean a formula stores as a number shows as that number.
        enum Kind : quint8 { kNumber, kText, kBoolean, kError, kUnknown };
        // Why a formula's value is not known.
        enum Why : quint8 { kNotStored, kPlaceholder, kTextAsNumber, kMayShowText, kEmptyText };
        quint32 key = 0; // row << 8 | column
        quint16 xf = 0;
        Kind kind = kNumber;
        Why why = kNotStored;
        quint32 text = 0;    // kText: the text's index (Text())
        quint32 formula = 0; // a formula cell: 1 + its index among the sheet's formulas, else 0
        double number = 0;   // the number; 0 or 1 for a boolean; the code of an error
    };

    // 0 success, 1 damage (ErrorText()), 2 a workbook of another version (Older()) or encrypted.
    int LoadWorkbook(const QByteArray& stream);
    bool Older() const { return m_older; }
    // In an older workbook's stream, worksheet `sheet` (0-based, in the order the workbook lists
    // them): its rich-text cells, then Find() and Text(), their texts decoded from the workbook's
    // code page; and its first formula cell in *row and *column, *row = -1 when it has none.
    // 0 success, 1 damage (ErrorText()).
    int ReadOlderSheet(int sheet, int* row, int* column);
    bool Date1904() const { return m_date1904; }
    // The stream LoadWorkbook read, for a reader that takes everything from it but the texts of
    // its shared string table: each of those one character ("?"), none continued in another
    // record, and the sheets' places (BOUNDSHEET) moved to match; the stream as read where it has
    // no such table or several.
    QByteArray StreamWithoutTexts() const;
    QStringList SheetNames() const { return m_sheetNames; }
    // Collects the cells of the sheet with that name and what each shows; a reference to another
    // sheet reads that sheet's cells too (damage there leaves the reference unknown).
    // 0 success, 1 damage or no such sheet.
    int ReadSheet(const QString& name);

    // The cell record at (row, column); null when there is none.
    const Cell* Find(int row, int column) const;
    // The text of a kText cell.
    QString Text(const Cell& cell) const { return m_strings.value(qsizetype(cell.text)); }
    // Why a kUnknown cell's value is not known, as a sentence about the formula ("makes text but
    // stores the number 0 as its result: its stored result is not taken").
    static QString WhyText(const Cell& cell);
    // The format code of a cell style; "General" for a style the workbook does not have.
    QString FormatCode(int xf) const;
    // The text the spreadsheet shows for an error code ("#DIV/0!").
    static QString ErrorValueText(int code);
    QString ErrorText() const { return m_error; }

private:
    // A formula cell as the records hold it, until what it shows is found.
    struct Formula {
        qsizetype tokens = 0;  // where its tokens lie in the stream
        quint16 length = 0;
        quint32 anchor = 0;    // where it points at a shared or array formula: its first cell
        bool pointer = false;
        enum State : quint8 { kOpen, kActive, kWaiting, kDone } state = kOpen;
    };
    struct Sheet {
        std::vector<Cell> cells; // sorted by key
        std::vector<Formula> formulas;
        QHash<quint32, std::pair<qsizetype, quint16>> shared, arrays; // tokens by first cell
        int status = 0; // ReadCells' result, and its ErrorText()
        QString error;
    };

    int Fail(const QString& text)
    {
        m_error = text;
        return 1;
    }
    int ReadSst(qsizetype at);
    int ReadCells(qsizetype from, Sheet* sheet);
    Sheet* LoadSheet(int index);
    Cell* FindIn(Sheet& sheet, quint32 key);
    quint32 AddString(const QString& text);
    // What the formula of the cell shows, the cells it depends on first; false when the chain of
    // cells it depends on runs too deep, with the deepest in m_deferred.
    bool Resolve(int sheet, Cell* cell);
    void ResolveEmptyText(const CXlsFormulaKinds::Result& shape, Cell* cell);
    quint8 KindsOf(int sheet, Cell* cell);

    // CXlsFormulaKinds::Cells
    quint8 KindsIn(const CXlsFormulaKinds::Area& area) override;
    int ExternSheet(int index) const override;
    QByteArrayView NameTokens(int index) const override;
    QString NameText(int index) const override;
    CXlsFormulaKinds::Value ValueAt(int sheet, int row, int column) override;
    bool EachValueIn(const CXlsFormulaKinds::Area& area,
                     const std::function<bool(const CXlsFormulaKinds::Value&)>& take) override;
    int MatchIn(const CXlsFormulaKinds::Area& line, const CXlsFormulaKinds::Value& key) override;

    // The cells of a lookup's first column or row, as a key finds the first of them: by what a
    // text key may equal (its folded form) and by number, the place of the first cell there
    // (-1 where that one matches for no certain) and what it exactly is; and the place of the
    // first cell that may equal any text key, any text key of digits, signs and points (a number
    // whose text is not known), and any number key.
    struct Line {
        QHash<QString, std::pair<int, QString>> texts;
        QHash<QString, std::pair<int, double>> numbers;
        int anyText = INT_MAX;
        int anyNumeric = INT_MAX;
        int anyNumber = INT_MAX;
    };
    struct Name {
        qsizetype tokens = 0; // where its tokens lie
        quint16 length = 0;
        QString text;
    };

    QByteArray m_stream;
    bool m_date1904 = false;
    bool m_older = false;
    bool m_calculated = false;  // RECALCID names the engine that calculated the results
    bool m_zeroMayBeText = false; // the BOF records no history of the program that saved it
    int m_codePage = 1252;      // of an older workbook's 8-bit strings
    QHash<int, QString> m_formats; // FORMAT records by format number
    std::vector<quint16> m_xfFormats;
    QStringList m_sheetNames;
    std::vector<quint32> m_sheetOffsets;
    std::vector<qsizetype> m_sheetOffsetsAt; // where each of them lies in the stream
    qsizetype m_sstAt = -1; // the shared string table's record; -2 where there are several
    QStringList m_strings; // the shared string table, then every other text read
    quint32 m_sstCount = 0;
    quint32 m_sstTotal = 0; // the cells that the table counts as using its strings
    std::vector<bool> m_internalBooks; // SUPBOOK records: the one that names this workbook
    std::vector<std::array<qint32, 3>> m_externSheets; // EXTERNSHEET: book, first sheet, last sheet
    std::vector<Name> m_names; // NAME records
    std::map<int, Sheet> m_sheets; // read so far, by index
    int m_current = -1;            // the sheet ReadSheet read
    // Resolving: the cell whose depth stopped the last walk, how deep the walks are, the cell
    // visits left to ranges, and what the ranges asked so far show.
    std::pair<int, Cell*> m_deferred{-1, nullptr};
    int m_depth = 0;
    qint64 m_budget = 0;
    qint64 m_valueBudget = 0; // the cell visits left to the values of ranges
    QHash<quint64, quint8> m_rangeKinds;
    std::map<quint64, Line> m_lines; // lookups' lines met so far
    QString m_error;
};
