/*
 * Lets a record read a span of a shared store or hold a store of its own, and moves it to its own
 * store when fields are added or removed. m_bOwnStore decides whether the store is deleted with
 * the record.
 */
#include "model/M010101_DBRecord.h"

CM010101_DBRecord::CM010101_DBRecord(int kind) : m_nKind(kind), m_bOwnStore(true)
{
    auto* own = new CM010101_FieldStore();
    own->BeginOwnRecord(m_span);
    m_pStore = own;
}

CM010101_DBRecord::CM010101_DBRecord(int kind, const CM010101_FieldStore* store,
                                     const CM010101_FieldStore::Span& span, int count)
    : m_nKind(kind), m_pStore(store), m_span(span), m_nFieldCount(count)
{
}

CM010101_DBRecord::~CM010101_DBRecord()
{
    if (m_bOwnStore)
        delete m_pStore;
}

void CM010101_DBRecord::AddField(const QString& value)
{
    if (!m_bOwnStore) {
        // A record built on a shared store takes its values along into a store of its own.
        auto* own = new CM010101_FieldStore();
        CM010101_FieldStore::Span span;
        own->BeginOwnRecord(span);
        for (int i = 0; i < m_nFieldCount; ++i)
            own->AppendValue(GetFieldView(i));
        // Swapped in after the loop, because GetFieldView reads through the old store and span.
        // The shared store is not deleted here.
        m_pStore = own;
        m_span = span;
        m_bOwnStore = true;
    }
    // A value the store refuses leaves the count unchanged.
    if (const_cast<CM010101_FieldStore*>(m_pStore)->AppendValue(value))
        ++m_nFieldCount;
}

void CM010101_DBRecord::RemoveAllFields()
{
    auto* own = new CM010101_FieldStore();
    CM010101_FieldStore::Span span;
    own->BeginOwnRecord(span);
    if (m_bOwnStore)
        delete m_pStore;
    m_pStore = own;
    m_span = span;
    m_bOwnStore = true;
    m_nFieldCount = 0;
}
