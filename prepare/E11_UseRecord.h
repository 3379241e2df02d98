#pragma once
// The input records a user names for a sample or a test run, typed as one line such as
// "1,3,5,14-18,10-12/2": ranges over the working list, which is every data record of every input
// file, file after file. Also the label that names one record of that list ("12", "3/2").
#include <QString>
#include <QStringList>
#include <vector>

class CM0101_OrgDB;

class CE11_UseRecord {
public:
    // Takes the current document's input databases. With a default file number above 0, every
    // unit that names no file of its own gets that one.
    explicit CE11_UseRecord(const QString& text, int defaultFileNo = 0);
    CE11_UseRecord(CM0101_OrgDB* orgDB, const QString& text, int defaultFileNo = 0);
    virtual ~CE11_UseRecord();

    // 0 when the whole text is valid (the ranges are then readable), 1 otherwise; no message
    // (callers show 219). Can be called again after the input files were read again.
    int CheckFormat();
    // 0 when the text is well formed (every unit a record number or a range, with or without a
    // file number), whatever the input files hold now: a run checks the numbers against the
    // files once it has read them. No message.
    int CheckText() const;
    int DivisionRecordNo();
    int CheckRecordUnit(const QString& unit);

    int GetCount() const { return int(m_aFirstIndex.size()); }
    int GetFirstIndex(int k) const { return m_aFirstIndex[size_t(k)]; }
    int GetLastIndex(int k) const { return m_aLastIndex[size_t(k)]; }
    QString GetText() const { return m_strText; }

    // The label of working-list index `index`: "n" in the first input file, "n/f" in file f,
    // empty outside every file.
    QString GetRecordLabel(int index) const;
    static QString GetRecordLabel(const CM0101_OrgDB* orgDB, int index);

    CM0101_OrgDB* m_pOrgDB;
    QString m_strText;
    QStringList m_aUnits;
    std::vector<int> m_aFirstIndex;
    std::vector<int> m_aLastIndex;

private:
    struct Unit {
        int first = 0, last = 0, fileNo = 0;
    };
    // The numbers of one unit; false when it is malformed.
    static bool ParseUnit(const QString& unit, Unit& parsed);
    // The working-list index of record `recordNo` (1-based, clamped to the file's last record)
    // of input file `fileNo` (1-based); -1 when there is no such file or it has no records.
    int ToWorkingIndex(int fileNo, int recordNo) const;
};
