#pragma once
// The processed values of a run, kept column by column with no object per record or value: per
// processed column its distinct values one after the other in one text with where each ends, and
// per row which of them the row takes (nothing when row p takes value p). A column whose values
// are a DB column's own values keeps nothing and reads the rows. Rows are the working records of a
// run (row p is entry p of its list) or its samples, whose records the object is given.
//
// Values are collected in parts on any thread (CPart), then put together part after part; a part
// takes a value equal to one it already holds as that one, so repeated values are kept once.
#include "model/M010101_DBRecord.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class CM010101_RecordList;

class CE64_NewDataColumns {
public:
    // Rows: the entries of `records` (not owned; it must outlive this object and stay as it is).
    CE64_NewDataColumns(const CM010101_RecordList* records, int columns);
    // Rows: these sample records, in this order.
    CE64_NewDataColumns(std::vector<CM010101_DBRecord> samples, int columns);
    CE64_NewDataColumns(const CE64_NewDataColumns&) = delete;
    CE64_NewDataColumns& operator=(const CE64_NewDataColumns&) = delete;

    int GetColumnCount() const { return int(m_aColumns.size()); }
    std::size_t GetRowCount() const;
    // The value of a row in a column; empty for a row the column has no value for.
    QStringView Value(std::size_t row, int column) const
    {
        const Column& c = m_aColumns[std::size_t(column)];
        if (c.dbIndex >= 0)
            return Row(row).GetFieldView(c.dbIndex);
        const std::size_t k = c.rowValue.empty() ? row : (row < c.rowValue.size() ? c.rowValue[row] : c.ends.size());
        if (k >= c.ends.size())
            return {};
        const std::uint32_t start = k == 0 ? 0 : c.ends[k - 1];
        return QStringView(c.text).mid(qsizetype(start), qsizetype(c.ends[k] - start));
    }
    // Fetches where a row's values lie ahead of reading them.
    void Prefetch(std::size_t row) const;
    // The record of a row.
    CM010101_DBRecord Row(std::size_t row) const;

    // The values of a column are those of DB column `index` of its rows.
    void SetDBColumn(int column, int index);

    // The values of a run of rows of one column, collected on one thread.
    class CPart {
    public:
        void Add(QStringView value);
        std::size_t GetRowCount() const { return m_pRows != nullptr ? m_nRows : m_aRowValue.size(); }
        // Which value each row takes goes to `rows` (from RowsOf, at the part's first row) instead
        // of a list of the part's own, so the rows are never held twice.
        void WriteRowsTo(std::uint32_t* rows) { m_pRows = rows; }
        // Every value is looked up, however many are new, so equal values are always kept once.
        void KeepEqualValuesOnce() { m_bAlways = true; }

    private:
        friend class CE64_NewDataColumns;
        QStringView ValueAt(std::uint32_t k) const;
        std::uint32_t Find(QStringView value, std::size_t hash) const;
        void Remember(std::uint32_t k, std::size_t hash);
        void PushRow(std::uint32_t k)
        {
            if (m_pRows != nullptr)
                m_pRows[m_nRows++] = k;
            else
                m_aRowValue.push_back(k);
        }

        QString m_text;
        std::vector<std::uint32_t> m_aEnds;
        std::vector<std::uint32_t> m_aRowValue;
        std::uint32_t* m_pRows = nullptr;
        std::size_t m_nRows = 0;
        // Open addressing over value numbers + 1, while repeats are common enough to pay for it.
        std::vector<std::uint32_t> m_aSlots;
        bool m_bLookUp = true;
        bool m_bAlways = false;
    };
    // Empties a column and makes room for `rows` rows, which its parts write in place.
    std::uint32_t* RowsOf(int column, std::size_t rows);
    // Puts the parts of a column together, in row order, in place of what it held.
    void SetColumn(int column, std::vector<CPart>& parts);

    // The distinct values of a column, to convert them: their number and value k.
    std::size_t GetValueCount(int column) const { return m_aColumns[std::size_t(column)].ends.size(); }
    QStringView GetValue(int column, std::size_t k) const;
    // Replaces the distinct values of a column by `values` (as many as it had, views of texts the
    // caller keeps until the call returns): each row keeps its value's place.
    void ReplaceValues(int column, const std::vector<QStringView>& values);

private:
    struct Column {
        int dbIndex = -1;
        QString text;
        std::vector<std::uint32_t> ends;
        std::vector<std::uint32_t> rowValue;
    };
    // Values that stand in several parts are kept once.
    static void MergeRepeats(Column& c);

    const CM010101_RecordList* m_pRecords = nullptr;
    std::vector<CM010101_DBRecord> m_aSamples;
    std::vector<Column> m_aColumns;
};
