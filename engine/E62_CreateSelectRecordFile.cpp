#include "engine/E62_CreateSelectRecordFile.h"

// Placeholder until the intermediate files land.
CE62_CreateSelectRecordFile::CE62_CreateSelectRecordFile(CE62_SelectRecord* selectRecord) : m_pSelectRecord(selectRecord) {}
CE62_CreateSelectRecordFile::~CE62_CreateSelectRecordFile() = default;
int CE62_CreateSelectRecordFile::ExecProc() { return 0; }
int CE62_CreateSelectRecordFile::ExecUnitTest(const QString&) { return 1; }
