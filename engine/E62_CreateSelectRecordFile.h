#pragma once
// The intermediate file of row selection (and the test file of the row-extraction test).
#include "engine/E62_IntermediateColumns.h"
#include "model/M010101_RecordList.h"

#include <QString>
#include <vector>

class CE62_SelectRecord;
class CM0102_FldFormat;
class CM0807_Intermediate;

class CE62_CreateSelectRecordFile {
public:
    explicit CE62_CreateSelectRecordFile(CE62_SelectRecord* selectRecord);
    virtual ~CE62_CreateSelectRecordFile();

    // Writes the file when its output flag is on; 0 or 1.
    int ExecProc();
    // Writes to `path` regardless of the flag; 0 or 1.
    int ExecUnitTest(const QString& path);

    int ExportSelectRecordFile(const QString& fname);
    int ExportUnitTestSelectRecordFile(const QString& path);

    CE62_SelectRecord* m_pSelectRecord;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0807_Intermediate* m_pIntermediate = nullptr;
    CM010101_RecordList m_aRecords;
    CE62_IntermediateColumns m_columns;

private:
    int WriteFile(const QString& path);
};
