#pragma once
// Sorting: orders the kept records by the sort keys, optionally through conversion tables.
#include <QString>
#include <vector>

class CE62_SelectRecord;
class CE63_SortFieldData;
class CM010101_OrgDBRecord;
class CM0102_FldFormat;
class CM03_SortKeys;

class CE63_SortRecord {
public:
    using RecordList = std::vector<CM010101_OrgDBRecord*>;
    struct KeyEntry {
        QString key;    // the joined key text
        QString index;  // position in the records to sort, "%d" from 0
    };

    // From a run: the kept records of the row selection.
    explicit CE63_SortRecord(CE62_SelectRecord* selectRecord);
    // From a record list (the sort test).
    explicit CE63_SortRecord(const RecordList& records);
    virtual ~CE63_SortRecord();

    // 0 on success and after a cancel, nonzero on failure.
    int ExecProc();

    CE62_SelectRecord* m_pSelectRecord = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM03_SortKeys* m_pSortKeys = nullptr;
    RecordList m_aRecords;
    RecordList m_aSortRecords;
    std::vector<CE63_SortFieldData*> m_aSortFieldData; // owned, one per sort key
    std::vector<KeyEntry> m_aKeyTable;
};
