#pragma once
// The processed record of one row: a view of that row of the run's processed columns (value i
// for processed column i). Two words, copied freely; a default-made one is null and has no
// fields. It reads the columns, which outlive it.
#include "engine/E64_NewDataColumns.h"

#include <QStringView>

class CE64_NewDataRecord {
public:
    CE64_NewDataRecord() = default;
    CE64_NewDataRecord(const CE64_NewDataColumns* columns, std::size_t row) : m_pColumns(columns), m_nRow(row) {}

    bool IsNull() const { return m_pColumns == nullptr; }
    explicit operator bool() const { return m_pColumns != nullptr; }
    int GetFieldCount() const { return m_pColumns != nullptr ? m_pColumns->GetColumnCount() : 0; }
    // The processed value of field `index`; empty outside the fields.
    QStringView GetFieldValue(int index) const
    {
        if (index < 0 || index >= GetFieldCount())
            return {};
        return m_pColumns->Value(m_nRow, index);
    }
    // Fetches the values ahead of reading them (see CM010101_DBRecord::Prefetch).
    void Prefetch() const
    {
        if (m_pColumns != nullptr)
            m_pColumns->Prefetch(m_nRow);
    }
    friend bool operator==(const CE64_NewDataRecord& a, const CE64_NewDataRecord& b)
    {
        return a.m_pColumns == b.m_pColumns && a.m_nRow == b.m_nRow;
    }

private:
    const CE64_NewDataColumns* m_pColumns = nullptr;
    std::size_t m_nRow = 0;
};
