#pragma once
// The intermediate file of sorting (and the test file of the sort test).
#include "engine/E62_IntermediateColumns.h"

#include <QString>
#include <vector>

class CE62_SelectRecord;
class CE63_SortRecord;
class CM0102_FldFormat;
class CM0807_Intermediate;
class CM010101_OrgDBRecord;
class CUtf16TextFile;

class CE63_CreateSortRecordFile {
public:
    CE63_CreateSortRecordFile(CE62_SelectRecord* selectRecord, CE63_SortRecord* sortRecord);
    CE63_CreateSortRecordFile(const std::vector<CM010101_OrgDBRecord*>& records, CE63_SortRecord* sortRecord);
    virtual ~CE63_CreateSortRecordFile();

    // Writes the file when its output flag is on; 0 or 1.
    int ExecProc();
    // Writes the sort-test file named in the settings regardless of the flag; 0 or 1.
    int ExecUnitTest();
    int ExportSortRecordFile(const QString& fname);

    // What the sort kept for its keys: their count, the sort value of key `key` (from 0) at output
    // position `p`, and the key's direction (1 ascending, -1 descending).
    static int GetKeyCount(const CE63_SortRecord* sortRecord);
    static QString GetSortValue(const CE63_SortRecord* sortRecord, int key, int p);
    static int GetDirection(const CE63_SortRecord* sortRecord, int key);

    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0807_Intermediate* m_pIntermediate = nullptr;
    CE62_SelectRecord* m_pSelectRecord = nullptr;
    CE63_SortRecord* m_pSortRecord;
    std::vector<CM010101_OrgDBRecord*> m_aRecords;
    CE62_IntermediateColumns m_columns;

private:
    // The position in m_aRecords of the record the sort put at output position `p`.
    int GetInputIndex(int p) const;
    void WriteCell(CUtf16TextFile& out, bool& first, QStringView text) const;
    void WriteHeader(CUtf16TextFile& out, int keyCount) const;
    void WriteRecord(CUtf16TextFile& out, int p, int keyCount) const;
};
