#include "engine/E64_CreateConvertFieldFile.h"

// Placeholder until the intermediate files land.
CE64_CreateConvertFieldFile::CE64_CreateConvertFieldFile(CE60_Execution* execution, CE63_SortRecord* sortRecord)
    : m_pExecution(execution), m_pSortRecord(sortRecord)
{
}
CE64_CreateConvertFieldFile::~CE64_CreateConvertFieldFile() = default;
int CE64_CreateConvertFieldFile::ExecProc() { return 0; }
