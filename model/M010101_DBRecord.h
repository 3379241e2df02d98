#pragma once
// Base of every in-memory record: records of input files (kind 1) and sample records (kind 2).
// The engines read the values of either kind by index in the same way. The values live in a
// CM010101_FieldStore: shared by all records of one input file, or the record's own.
#include "model/M010101_FieldStore.h"
#include "model/M010101_OrgDBField.h"

#include <QString>
#include <QStringView>

class CM010101_DBRecord {
public:
    enum Kind { kOrgDB = 1, kSample = 2 };

    // A record with its own, empty store.
    explicit CM010101_DBRecord(int kind);
    // A record whose `count` values were added to `store` as `span`; the store outlives it.
    CM010101_DBRecord(int kind, const CM010101_FieldStore* store, const CM010101_FieldStore::Span& span, int count);
    virtual ~CM010101_DBRecord();
    CM010101_DBRecord(const CM010101_DBRecord&) = delete;
    CM010101_DBRecord& operator=(const CM010101_DBRecord&) = delete;

    int GetFieldCount() const { return m_nFieldCount; }
    // The value at `index`, without a copy; empty outside 0 .. count - 1.
    QStringView GetFieldView(int index) const
    {
        if (index < 0 || index >= m_nFieldCount)
            return {};
        return m_pStore->View(m_span, index);
    }
    QString GetValue(int index) const { return GetFieldView(index).toString(); }
    // Readers that walk records in another order than they were read call this some records
    // ahead, so that the values are in the cache when they are read.
    void Prefetch() const
    {
        if (m_nFieldCount > 0)
            m_pStore->Prefetch(m_span);
    }
    CM010101_OrgDBField GetField(int index) const { return CM010101_OrgDBField(this, GetFieldView(index)); }
    // Appends a value (the record then keeps its values in a store of its own).
    void AddField(const QString& value);
    // Drops every value (the record then keeps an empty store of its own).
    void RemoveAllFields();

    int m_nKind;
    int m_nDBRecNum = 0;      // 1-based among the data records of its file
    int m_nOutputRecNum = 0;  // set by the generation engine for a run
    int m_nOutputRecCount = 0;

private:
    const CM010101_FieldStore* m_pStore; // owned when m_bOwnStore
    CM010101_FieldStore::Span m_span;
    int m_nFieldCount = 0;
    bool m_bOwnStore = false;
};
