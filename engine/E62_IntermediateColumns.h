#pragma once
// What the three intermediate files and the test files share: the order of the DB columns, the
// line-break substitute, the pseudo-column headers, the record numbers of a record and the
// report of a failed write.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class CKSX;
class CM0102_FldFormat;
class CM0807_Intermediate;
class CM010101_DBRecord;
class CM010101_OrgDBRecord;
class CM010101_Order;
class CUtf16TextFile;

class CE62_IntermediateColumns {
public:
    // Builds the DB column order from the field definitions (null: no DB columns) and takes the
    // line-break substitute of the current document.
    explicit CE62_IntermediateColumns(const CM0102_FldFormat* fldFormat);

    // Typesetting columns by their first typesetting order, then the columns used only in the
    // style sheet by their use order; a column used nowhere is left out.
    void BuildOrder(const CM0102_FldFormat* fldFormat);
    int GetCount() const { return int(m_aIndex.size()); }

    // The DB column names, or a record's values, separated by TABs (nothing before the first).
    void WriteDBHeader(CUtf16TextFile& out) const;
    void WriteDBValues(CUtf16TextFile& out, const CM010101_DBRecord& record) const;
    // The text with every line break (CR LF, a lone CR, a lone LF: each ends a row for a
    // spreadsheet) replaced by the substitute, once per break.
    static void WriteReplaced(CUtf16TextFile& out, QStringView text, QStringView substitute);
    // A cell of the file opened by OpenFile, a name or a value: every line break is written as the
    // line-break substitute, so each record stays one row, and a TAB, which would start a new
    // column, as a blank; the first column of the file where a TAB was met is named once in the
    // trace log.
    void WriteCell(CUtf16TextFile& out, QStringView text, QStringView column) const;
    // A sort value of key k (from 1), as a cell of the column SortKeyName(k).
    void WriteSortValue(CUtf16TextFile& out, QStringView value, int k) const;
    // The trace-log line of a file in which a TAB of `column` was written as a blank.
    static void LogTab(const QString& where, QStringView column, const QString& path);

    // The headers of the three DB number columns, the two output number columns, and of sort
    // key k ("%d" filled with k).
    static QStringList DBNumberNames();
    static QStringList OutputNumberNames();
    static QString SortKeyName(int k);
    static QString AscendDescendName(int k);

    // A record's input-file number (its file's position in the input files, from 1), its number
    // within the file and its file's record count.
    static int GetFileNumber(const CM010101_OrgDBRecord& record);
    static int GetFileRecordCount(const CM010101_OrgDBRecord& record);

    static CKSX* Document();
    // The current document's intermediate element of this kind (0 select, 1 sort, 2 columns).
    static CM0807_Intermediate* Intermediate(int kind);
    // A file name as the file system takes it: "\" as "/", a relative name from the program folder.
    static QString ResolvePath(const QString& fname);
    // Opens `path` for writing, or commits it; a failure is reported (ReportFileError). 0 or 1.
    // The cells written in between belong to this file.
    int OpenFile(CUtf16TextFile& out, const QString& path, const QString& where) const;
    static int CommitFile(CUtf16TextFile& out, const QString& path, const QString& where);
    // The "[ERROR]" line, then the output message 276 where the cause lies at the file (no
    // permission, a missing folder), else the file-error box with the system's reason; always 1.
    static int ReportFileError(const CUtf16TextFile& out, const QString& path, const QString& where);
    // The "[ERROR]" line and the output message 276; always 1.
    static int ReportWriteError(const QString& path, const QString& detail, const QString& where);

    std::vector<int> m_aIndex; // value positions of the DB columns (num - 1)
    QStringList m_aName;
    QString m_strReturn;

private:
    void WriteTabbed(CUtf16TextFile& out, QStringView text, QStringView column) const;

    // The file being written, for its one TAB line.
    mutable QString m_strFile;
    mutable QString m_strWhere;
    mutable bool m_bTabLogged = false;
};
