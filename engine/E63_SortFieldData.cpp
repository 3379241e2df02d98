/*
 * Copies a sort key's number, name, order and table pointers; a null key keeps the defaults,
 * ascending and without tables.
 */
#include "engine/E63_SortFieldData.h"

#include "model/M0301_Field.h"

CE63_SortFieldData::CE63_SortFieldData(const CM0301_Field* sortKey)
{
    if (sortKey == nullptr)
        return;
    m_nNum = sortKey->GetNum();
    m_strName = sortKey->GetName();
    m_nOrder = sortKey->GetOrder();
    for (int i = 0; i < sortKey->GetTableCount(); ++i)
        m_aConvTable.push_back(sortKey->GetTable(i));
}

CE63_SortFieldData::~CE63_SortFieldData() = default;
