#pragma once
// What a legacy workbook stream (BIFF8 records) says about each cell's look, beside the values
// FreeXL reads: the number format codes (FORMAT records, else the built-in formats of the
// Japanese locale), the format of each cell style (XF records), the date system, and for one
// sheet the style and raw value of every cell record (numbers, RK and MULRK numbers, strings,
// booleans, errors, and formula results with their strings). Every record is checked against
// the stream's end; a record that does not fit is damage. Older workbooks (before BIFF8) and
// encrypted ones are not read (LoadWorkbook answers 2).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class CXlsFormatRecords {
public:
    struct Cell {
        enum Kind : quint8 { kNumber, kText, kBoolean, kError, kFormulaText };
        quint32 key = 0; // row << 8 | column
        quint16 xf = 0;
        Kind kind = kNumber;
        double number = 0; // the number; 0 or 1 for a boolean; the code of an error
    };

    // 0 success, 1 damage (ErrorText()), 2 a workbook of another version or encrypted.
    int LoadWorkbook(const QByteArray& stream);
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
    QHash<int, QString> m_formats; // FORMAT records by format number
    std::vector<quint16> m_xfFormats;
    QStringList m_sheetNames;
    std::vector<quint32> m_sheetOffsets;
    std::vector<Cell> m_cells; // sorted by key
    QHash<quint32, QString> m_formulaTexts;
    QString m_error;
};
