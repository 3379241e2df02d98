#include "engine/E64_ConvertField.h"

#include "core/TraceLog.h"
#include "engine/E60_Execution.h"
#include "engine/E64_NewDataRecord.h"

// Placeholder until column processing lands: empty processed records, so the lists stay parallel.
CE64_ConvertField::CE64_ConvertField(CE60_Execution* execution) : m_pExecution(execution)
{
    if (execution->m_pSampleMinRecord != nullptr)
        m_pNewMinRecord = new CE64_NewDataRecord(execution->m_pSampleMinRecord);
    if (execution->m_pSampleAveRecord != nullptr)
        m_pNewAveRecord = new CE64_NewDataRecord(execution->m_pSampleAveRecord);
    if (execution->m_pSampleMaxRecord != nullptr)
        m_pNewMaxRecord = new CE64_NewDataRecord(execution->m_pSampleMaxRecord);
    m_aNewRecords.reserve(execution->m_aRecords.size());
    for (CM010101_OrgDBRecord* record : execution->m_aRecords)
        m_aNewRecords.push_back(new CE64_NewDataRecord(record));
}

CE64_ConvertField::~CE64_ConvertField() = default;

int CE64_ConvertField::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE64_ConvertField::ExecProc() 列加工は未実装です"));
    return 0;
}
