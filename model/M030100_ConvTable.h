#pragma once
// A loaded conversion table: its rows and the generated Perl program, read from a text table
// (plain or encrypted) or a workbook sheet. The document's cache owns it; references point to it.
#include "model/M030100_ConvTableRecord.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

class CM030100_ConvTableFile;

class CM030100_ConvTable {
public:
    // Copies the reference's values and display texts; no rows yet.
    CM030100_ConvTable(const CM030100_ConvTableFile& reference, bool skipEncodingCheck);
    virtual ~CM030100_ConvTable();
    CM030100_ConvTable(const CM030100_ConvTable&) = delete;
    CM030100_ConvTable& operator=(const CM030100_ConvTable&) = delete;

    // Reads the rows and builds the script. On failure (a message was shown) the table is unchanged.
    int LoadData();
    // True when the file's last-write time differs from the stored one, which then becomes the
    // stored one; false when the file cannot be read.
    bool IsFileChanged();
    // Forgets the stored file time, so the next check reads the file again.
    void ResetFileTime() { m_fileTime = QDateTime(); }
    // Reads the changed file again with the values of `reference`; every other reference of the
    // document attached to this table then takes the new values. 0 success; 1 failure, the old
    // rows kept and the stored file time reset.
    int Reload(CM030100_ConvTableFile& reference);

    int GetRecordCount() const { return int(m_aRecords.size()); }
    const CM030100_ConvTableRecord& GetRecord(int index) const { return *m_aRecords.at(size_t(index)); }
    const QString& GetScript() const { return m_strScript; }
    // The line of the table file that line `scriptLine` of the script (from 1) was made of; 0 where
    // no one line of the file is (the frame's own lines, a line of several rows). Rows made in
    // memory count as the lines of a file that holds only them.
    int FileLineOf(int scriptLine) const;
    const QString& GetForm() const { return m_strForm; }
    bool IsRdb() const { return m_nRdb == 1; }
    const QDateTime& GetFileTime() const { return m_fileTime; }

    // The Perl program text of a table of this form with these rows: empty for forms other
    // than "標準形式" and "pl形式"; lines end with "\n". The rows' code and search texts are
    // composed (CGraphemes::Composed), as the values a script sees are.
    static QString BuildScriptText(const QString& form, const std::vector<std::unique_ptr<CM030100_ConvTableRecord>>& rows);
    // A substitution part with every "/" not escaped by a backslash escaped.
    static QString EscapeSlashes(const QString& text);

    QString m_strPath;
    QString m_strSheet;
    short m_nEncoding = 0;
    short m_nRdb = 0;
    short m_nFormat = 1;
    int m_nSearchField = 1;
    int m_nReplaceField = 2;
    int m_nFirstRecord = 0;
    QString m_strName;
    QString m_strContents;
    QString m_strForm;
    QString m_strFolder;
    std::vector<std::unique_ptr<CM030100_ConvTableRecord>> m_aRecords;
    QString m_strScript;
    bool m_bSkipEncodingCheck = false;

private:
    using Rows = std::vector<std::unique_ptr<CM030100_ConvTableRecord>>;
    void TakeValues(const CM030100_ConvTableFile& reference);
    int ReadTextTable(Rows& rows) const;
    int ReadExcelTable(Rows& rows) const;
    int CheckEncoding(const QString& workCopy) const;

    QDateTime m_fileTime; // local time to the second; invalid: not read yet
};
