#pragma once
// A workbook read without any spreadsheet program: its sheet names in order and the rows of one
// sheet as the texts the cells show. Open picks the reader by the file's content, not its name.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CSheetWorkbook {
public:
    // Called once per row that holds a value, in ascending order: the 0-based row number and
    // the cell texts from column A up to the row's last cell with a value. Return false to stop.
    using RowSink = std::function<bool(int row, const QStringList& cells)>;

    // The largest sheet a workbook may describe (rows, columns); larger references are damage.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    virtual ~CSheetWorkbook() = default;
    // Opens a workbook (zip-based or legacy binary). Null with the reason in *error; *unsupported,
    // when given, tells whether the reason is Unsupported()'s.
    static std::unique_ptr<CSheetWorkbook> Open(const QString& path, QString* error, bool* unsupported = nullptr);

    virtual QStringList SheetNames() const = 0;
    // Reads the sheet with that index (0-based). 0 success, 1 failure with ErrorText().
    virtual int ReadSheet(int index, const RowSink& sink) = 0;
    QString ErrorText() const { return m_error; }
    // The format codes met by the reads so far that could not be rendered (their cells came out
    // in General), each once.
    QStringList UnrenderedFormats() const { return m_unrendered; }
    // The cell ("E3") whose formula has no stored result, when that stopped the last read; empty
    // otherwise. A spreadsheet program stores each formula's result when it saves; workbooks
    // written by scripts may hold formulas without one, and a result is never made up here.
    QString UnstoredFormulaCell() const { return m_unstoredCell; }
    // The cell whose number format shows its number in digits or a calendar that cannot be shown
    // here (General would show another value), when that stopped the last read, and the format.
    QString UnshownFormatCell() const { return m_unshownCell; }
    QString UnshownFormat() const { return m_unshownFormat; }
    // True when the last open or read failed on a sound workbook that the program's reader of its
    // format cannot read (a legacy workbook the library behind it fails on): saved as a zip-based
    // workbook, it reads.
    bool Unsupported() const { return m_unsupported; }
    // The name of the cell at a 0-based row and column ("A1", "XFD1048576").
    static QString CellName(int row, int column);

protected:
    void BeginRead()
    {
        m_error.clear();
        m_unsupported = false;
        m_unstoredCell.clear();
        m_unshownCell.clear();
        m_unshownFormat.clear();
    }
    // `why` replaces "has no stored result" where a result is stored but cannot be taken.
    int FailUnstoredFormula(const QString& cell, const QString& why = QString())
    {
        m_unstoredCell = cell;
        return Fail(QStringLiteral("the formula in cell %1 %2")
                        .arg(cell, why.isEmpty() ? QStringLiteral("has no stored result") : why));
    }
    int FailUnshownFormat(const QString& cell, const QString& code)
    {
        m_unshownCell = cell;
        m_unshownFormat = code;
        return Fail(QStringLiteral("the number format \"%1\" of cell %2 shows its number in digits or a calendar "
                                   "that cannot be shown").arg(code, cell));
    }
    int FailUnsupported(const QString& text)
    {
        m_unsupported = true;
        return Fail(text);
    }
    void NoteUnrendered(const QString& code)
    {
        if (!m_unrendered.contains(code))
            m_unrendered << code;
    }
    int Fail(const QString& text)
    {
        m_error = text;
        return 1;
    }
    QString m_error;
    QString m_unstoredCell;
    QString m_unshownCell;
    QString m_unshownFormat;
    bool m_unsupported = false;
    QStringList m_unrendered;
};
