#pragma once
// A record: a view of one row of a CM010101_FieldStore, the rows of an input file (kind 1) or a
// sample row (kind 2). It is two words, copied freely, and holds nothing of its own: it reads
// the store, which outlives it. The engines read the values of either kind by index in the same
// way. A default-made record is null: it has no values and no numbers.
#include "model/M010101_FieldStore.h"
#include "model/M010101_OrgDBField.h"

#include <QString>
#include <QStringView>
#include <cstdint>

class CM010101_Order;

class CM010101_DBRecord {
public:
    enum Kind { kOrgDB = 1, kSample = 2 };

    CM010101_DBRecord() = default;
    CM010101_DBRecord(const CM010101_FieldStore* store, std::uint32_t row) : m_pStore(store), m_nRow(row) {}

    bool IsNull() const { return m_pStore == nullptr; }
    explicit operator bool() const { return m_pStore != nullptr; }
    int GetKind() const { return m_pStore != nullptr ? m_pStore->Kind() : 0; }
    // The input file of the record; null for a sample row.
    const CM010101_Order* GetOwner() const { return m_pStore != nullptr ? m_pStore->Order() : nullptr; }
    // 1-based among the data records of its file (0 for a title); a sample row's number.
    int GetDBRecNum() const { return m_pStore != nullptr ? m_pStore->FirstNumber() + int(m_nRow) : 0; }

    int GetFieldCount() const { return m_pStore != nullptr ? m_pStore->FieldCount(m_nRow) : 0; }
    // The value at `index`, without a copy; empty outside 0 .. count - 1.
    QStringView GetFieldView(int index) const
    {
        if (index < 0 || index >= GetFieldCount())
            return {};
        return m_pStore->View(m_nRow, index);
    }
    QString GetValue(int index) const { return GetFieldView(index).toString(); }
    CM010101_OrgDBField GetField(int index) const { return CM010101_OrgDBField(GetFieldView(index)); }
    // Readers that walk records in another order than they were read call this some records
    // ahead, so that the values are in the cache when they are read.
    void Prefetch() const
    {
        if (m_pStore != nullptr)
            m_pStore->Prefetch(m_nRow);
    }

    const CM010101_FieldStore* GetStore() const { return m_pStore; }
    std::uint32_t GetRow() const { return m_nRow; }
    friend bool operator==(const CM010101_DBRecord& a, const CM010101_DBRecord& b)
    {
        return a.m_pStore == b.m_pStore && a.m_nRow == b.m_nRow;
    }

private:
    const CM010101_FieldStore* m_pStore = nullptr;
    std::uint32_t m_nRow = 0;
};
