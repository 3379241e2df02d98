#include "engine/E63_SortRecord.h"

#include "core/TraceLog.h"
#include "engine/E62_SelectRecord.h"

// Placeholder until sorting lands: keeps the input order.
CE63_SortRecord::CE63_SortRecord(CE62_SelectRecord* selectRecord) : m_pSelectRecord(selectRecord)
{
    if (selectRecord != nullptr)
        m_aRecords = selectRecord->m_aSelectRecords;
}

CE63_SortRecord::CE63_SortRecord(const RecordList& records) : m_aRecords(records) {}

CE63_SortRecord::~CE63_SortRecord() = default;

int CE63_SortRecord::ExecProc()
{
    ZWT_LOG(3, QStringLiteral("CE63_SortRecord::ExecProc() ソートは未実装です"));
    m_aSortRecords = m_aRecords;
    return 0;
}
