#include "engine/E63_CreateSortRecordFile.h"

// Placeholder until the intermediate files land.
CE63_CreateSortRecordFile::CE63_CreateSortRecordFile(CE62_SelectRecord* selectRecord, CE63_SortRecord* sortRecord)
    : m_pSelectRecord(selectRecord), m_pSortRecord(sortRecord)
{
}
CE63_CreateSortRecordFile::CE63_CreateSortRecordFile(const std::vector<CM010101_OrgDBRecord*>&, CE63_SortRecord* sortRecord)
    : m_pSortRecord(sortRecord)
{
}
CE63_CreateSortRecordFile::~CE63_CreateSortRecordFile() = default;
int CE63_CreateSortRecordFile::ExecProc() { return 0; }
int CE63_CreateSortRecordFile::ExecUnitTest() { return 1; }
