#include "engine/E67_OutputTable.h"

#include "core/TraceLog.h"

// Placeholder until this step lands.
CE67_OutputTable::CE67_OutputTable(CE60_Execution* execution) : m_pExecution(execution) {}

CE67_OutputTable::~CE67_OutputTable() = default;

int CE67_OutputTable::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE67_OutputTable::ExecProc() 出力テーブルは未実装です"));
    return 0;
}
