#include "engine/E65_StyleProc.h"

#include "core/TraceLog.h"
#include "engine/E60_Execution.h"

// Placeholder until style processing lands.
CE65_StyleProc::CE65_StyleProc(CE60_Execution* execution)
    : m_pExecution(execution), m_aRecords(execution->m_aRecords), m_aNewRecords(execution->m_aNewRecords)
{
}

CE65_StyleProc::~CE65_StyleProc() = default;

int CE65_StyleProc::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE65_StyleProc::ExecProc() スタイル処理は未実装です"));
    return 0;
}
