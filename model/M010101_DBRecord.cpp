#include "model/M010101_DBRecord.h"

CM010101_DBRecord::CM010101_DBRecord(int kind)
    : m_nKind(kind), m_pOwnStore(std::make_unique<CM010101_FieldStore>())
{
    m_pStore = m_pOwnStore.get();
    m_pOwnStore->BeginOwnRecord(m_span);
}

CM010101_DBRecord::CM010101_DBRecord(int kind, const CM010101_FieldStore* store,
                                     const CM010101_FieldStore::Span& span, int count)
    : m_nKind(kind), m_pStore(store), m_span(span), m_nFieldCount(count)
{
}

CM010101_DBRecord::~CM010101_DBRecord() = default;

void CM010101_DBRecord::AddField(const QString& value)
{
    if (!m_pOwnStore) {
        // A record built on a shared store takes its values along into a store of its own.
        auto own = std::make_unique<CM010101_FieldStore>();
        CM010101_FieldStore::Span span;
        own->BeginOwnRecord(span);
        for (int i = 0; i < m_nFieldCount; ++i)
            own->AppendValue(GetFieldView(i));
        m_pOwnStore = std::move(own);
        m_pStore = m_pOwnStore.get();
        m_span = span;
    }
    if (m_pOwnStore->AppendValue(value))
        ++m_nFieldCount;
}
