#pragma once
// What a legacy workbook stream (BIFF8 records) says about each cell's look, beside the values
// FreeXL reads: the number format codes (FORMAT records, else the built-in formats of the
// Japanese locale), the format of each cell style (XF records), the date system, and for one
// sheet the style and raw value of every cell record (numbers, RK and MULRK numbers, strings,
// booleans, errors, and formula results with their strings). Every record is checked against
// the stream's end; a record that does not fit is damage. Older workbooks (before BIFF8) and
// encrypted ones are not read (LoadWorkbook answers 2); of an older one only where its formulas
// stand is found (FirstOlderFormula), since their results are not read.
//
// A formula's stored result is taken only where the file says it was calculated: not when the
// formula's flags ask for calculation on load, nor an empty text result in a workbook that no
// calculation engine marked (RECALCID) as calculated: script libraries store that result in
// place of any they cannot calculate. Nor is a number taken as the result of a formula whose last
// operation makes text (`&`, a text function, a text constant, also through a shared or array
// formula): some spreadsheets save 0 there for a text they show.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class CXlsFormatRecords {
public:
    struct Cell {
        // kFormulaUntaken: a formula whose stored result is not taken (see above);
        // kFormulaTextAsNumber: one that makes text but stores a number.
        enum Kind : quint8 { kNumber, kText, kBoolean, kError, kFormulaText, kFormulaUntaken, kFormulaTextAsNumber };
        quint32 key = 0; // row << 8 | column
        quint16 xf = 0;
        Kind kind = kNumber;
        double number = 0; // the number; 0 or 1 for a boolean; the code of an error
    };

    // 0 success, 1 damage (ErrorText()), 2 a workbook of another version (Older()) or encrypted.
    int LoadWorkbook(const QByteArray& stream);
    bool Older() const { return m_older; }
    // In an older workbook's stream, the first formula cell of worksheet `sheet` (0-based, in
    // the order the workbook lists them): 0 with *row and *column, or *row = -1 when it has none;
    // 1 damage (ErrorText()).
    int FirstOlderFormula(int sheet, int* row, int* column);
    bool Date1904() const { return m_date1904; }
    QStringList SheetNames() const { return m_sheetNames; }
    // Collects the cells of the sheet with that name. 0 success, 1 damage or no such sheet.
    int ReadSheet(const QString& name);

    // The cell record at (row, column); null when there is none.
    const Cell* Find(int row, int column) const;
    // The string of a formula cell (kind kFormulaText).
    QString FormulaText(const Cell& cell) const { return m_formulaTexts.value(cell.key); }
    // False for a formula cell whose text result is missing: the STRING record that holds it
    // never came.
    bool HasFormulaText(const Cell& cell) const { return m_formulaTexts.contains(cell.key); }
    // The format code of a cell style; "General" for a style the workbook does not have.
    QString FormatCode(int xf) const;
    // The text the spreadsheet shows for an error code ("#DIV/0!").
    static QString ErrorValueText(int code);
    QString ErrorText() const { return m_error; }

private:
    int Fail(const QString& text)
    {
        m_error = text;
        return 1;
    }
    int ReadCells(qsizetype from);

    QByteArray m_stream;
    bool m_date1904 = false;
    bool m_older = false;
    bool m_calculated = false; // RECALCID names the engine that calculated the results
    QHash<int, QString> m_formats; // FORMAT records by format number
    std::vector<quint16> m_xfFormats;
    QStringList m_sheetNames;
    std::vector<quint32> m_sheetOffsets;
    std::vector<Cell> m_cells; // sorted by key
    QHash<quint32, QString> m_formulaTexts;
    QString m_error;
};
