#pragma once
// The intermediate file of row selection (and the test file of the row-extraction test).
#include <QString>

class CE62_SelectRecord;

class CE62_CreateSelectRecordFile {
public:
    explicit CE62_CreateSelectRecordFile(CE62_SelectRecord* selectRecord);
    virtual ~CE62_CreateSelectRecordFile();

    // Writes the file when its output flag is on; 0 or 1.
    int ExecProc();
    // Writes to `path` regardless of the flag; 0 or 1.
    int ExecUnitTest(const QString& path);

    CE62_SelectRecord* m_pSelectRecord;
};
