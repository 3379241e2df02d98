#include "engine/E64_NewDataRecord.h"

#include "engine/E64_NewDataField.h"

CE64_NewDataRecord::CE64_NewDataRecord(CM010101_OrgDBRecord* record) : m_pOrgRecord(record) {}

CE64_NewDataRecord::CE64_NewDataRecord(CM0103_SampleDBRecord* sample) : m_pSampleRecord(sample) {}

CE64_NewDataRecord::~CE64_NewDataRecord()
{
    for (CE64_NewDataField* field : m_aFields)
        delete field;
}

int CE64_NewDataRecord::CreateNewField(int)
{
    // Placeholder until column processing lands.
    return 1;
}

QString CE64_NewDataRecord::GetFieldValue(int index) const
{
    if (index < 0 || index >= GetFieldCount())
        return {};
    return m_aFields[static_cast<size_t>(index)]->m_strValue;
}
