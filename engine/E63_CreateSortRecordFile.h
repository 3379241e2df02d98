#pragma once
// The intermediate file of sorting (and the test file of the sort test).
#include <vector>

class CE62_SelectRecord;
class CE63_SortRecord;
class CM010101_OrgDBRecord;

class CE63_CreateSortRecordFile {
public:
    CE63_CreateSortRecordFile(CE62_SelectRecord* selectRecord, CE63_SortRecord* sortRecord);
    CE63_CreateSortRecordFile(const std::vector<CM010101_OrgDBRecord*>& records, CE63_SortRecord* sortRecord);
    virtual ~CE63_CreateSortRecordFile();

    // Writes the file when its output flag is on; 0 or 1.
    int ExecProc();
    // Writes the sort-test file named in the settings regardless of the flag; 0 or 1.
    int ExecUnitTest();

    CE62_SelectRecord* m_pSelectRecord = nullptr;
    CE63_SortRecord* m_pSortRecord;
};
