#include "engine/E62_SelectRecord.h"

#include "core/TraceLog.h"
#include "engine/E60_Execution.h"

// Placeholder until row selection lands: keeps every record.
CE62_SelectRecord::CE62_SelectRecord(CE60_Execution* execution) : m_pExecution(execution)
{
    Reset();
}

CE62_SelectRecord::CE62_SelectRecord(const RecordList& records)
{
    Reset();
    m_aInputRecords = records;
}

CE62_SelectRecord::~CE62_SelectRecord() = default;

void CE62_SelectRecord::Reset()
{
    if (m_pExecution != nullptr)
        m_aInputRecords = m_pExecution->m_aRecords;
    m_aSelectRecords.clear();
}

int CE62_SelectRecord::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE62_SelectRecord::ExecProc() 行抽出は未実装です"));
    m_aSelectRecords = m_aInputRecords;
    return 0;
}

QString CE62_SelectRecord::GetDBFileNo(int) const { return {}; }
QString CE62_SelectRecord::GetDBRecNo(int) const { return {}; }
QString CE62_SelectRecord::GetDBEndRecNo(int) const { return {}; }
