#include "engine/E65_CreateOutDateCheckFile.h"

#include "core/TraceLog.h"
#include "engine/E65_CreateOutDateCheckData.h"

// Placeholder until the check sheet lands.
CE65_CreateOutDateCheckFile::CE65_CreateOutDateCheckFile(CE60_Execution* execution) : m_pExecution(execution) {}

CE65_CreateOutDateCheckFile::~CE65_CreateOutDateCheckFile()
{
    for (CE65_CreateOutDateCheckData* data : m_aData)
        delete data;
}

CE65_CreateOutDateCheckData* CE65_CreateOutDateCheckFile::AddRecord(CM010101_DBRecord* record)
{
    m_aData.push_back(new CE65_CreateOutDateCheckData(record));
    return m_aData.back();
}

int CE65_CreateOutDateCheckFile::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE65_CreateOutDateCheckFile::ExecProc() 出力データチェックシートは未実装です"));
    return 0;
}
