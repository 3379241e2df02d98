#include "engine/E64_NewDataField.h"

#include "engine/E64_NewDataRecord.h"

CE64_NewDataField::CE64_NewDataField(CE64_NewDataRecord* owner, CM0402_NewField* newField)
    : m_pOrgRecord(owner->m_pOrgRecord), m_pSampleRecord(owner->m_pSampleRecord), m_pOwner(owner),
      m_pNewField(newField)
{
}

CE64_NewDataField::~CE64_NewDataField() = default;

int CE64_NewDataField::CreateNewField()
{
    // Placeholder until column processing lands.
    return 1;
}
