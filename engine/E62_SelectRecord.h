#pragma once
// Row selection: keeps the records that pass the row-extraction conditions, in input order.
#include <QString>
#include <QStringList>
#include <vector>

class CE60_Execution;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM02_RecordSelection;
class CM010101_OrgDBRecord;

class CE62_SelectRecord {
public:
    using RecordList = std::vector<CM010101_OrgDBRecord*>;

    // From a run: its working record list is the input.
    explicit CE62_SelectRecord(CE60_Execution* execution);
    // From a record list (the row-extraction test).
    explicit CE62_SelectRecord(const RecordList& records);
    virtual ~CE62_SelectRecord();

    // Always 0 (also after a cancel).
    int ExecProc();

    // Texts ("%d", or empty) of the selected record at `index`.
    QString GetDBFileNo(int index) const;
    QString GetDBRecNo(int index) const;
    QString GetDBEndRecNo(int index) const;

    CE60_Execution* m_pExecution = nullptr;
    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM02_RecordSelection* m_pRecordSelection = nullptr;
    RecordList m_aInputRecords;
    RecordList m_aSelectRecords;
    QStringList m_aDBFileNo;
    QStringList m_aDBRecNo;
    QStringList m_aDBEndRecNo;
    // The neighbours of the record under test, read by the condition evaluation.
    CM010101_OrgDBRecord* m_pPrevRecord = nullptr;
    CM010101_OrgDBRecord* m_pCurRecord = nullptr;
    CM010101_OrgDBRecord* m_pNextRecord = nullptr;

private:
    void Reset();
};
