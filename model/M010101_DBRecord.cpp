#include "model/M010101_DBRecord.h"

CM010101_DBRecord::CM010101_DBRecord(int kind)
    : m_nKind(kind), m_pOwnStore(std::make_unique<CM010101_FieldStore>())
{
    m_pStore = m_pOwnStore.get();
}

CM010101_DBRecord::CM010101_DBRecord(int kind, const CM010101_FieldStore* store, std::size_t first, int count)
    : m_nKind(kind), m_pStore(store), m_nFirst(first), m_nFieldCount(count)
{
}

CM010101_DBRecord::~CM010101_DBRecord() = default;

void CM010101_DBRecord::AddField(const QString& value)
{
    if (!m_pOwnStore) {
        // A record built on a shared store takes its values along into a store of its own.
        auto own = std::make_unique<CM010101_FieldStore>();
        for (int i = 0; i < m_nFieldCount; ++i)
            own->AddValue(GetFieldView(i));
        m_pOwnStore = std::move(own);
        m_pStore = m_pOwnStore.get();
        m_nFirst = 0;
    }
    if (m_pOwnStore->AddValue(value))
        ++m_nFieldCount;
}
