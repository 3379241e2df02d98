/*
 * Turns records into 32-bit numbers and back, so a list is a vector of integers plus a short table
 * of ranges. Adding goes through IdOf, which finds or opens the range holding the record's row,
 * then through OwnIds, which yields a vector this list may change. Numbers mean something only
 * with the ranges of the same list.
 */
#include "model/M010101_RecordList.h"

#include <algorithm>

CM010101_RecordList::CM010101_RecordList(std::initializer_list<CM010101_OrgDBRecord> records)
{
    reserve(records.size());
    for (const CM010101_OrgDBRecord& record : records)
        push_back(record);
}

void CM010101_RecordList::clear()
{
    m_pIds.reset();
    m_aRanges.clear();
    m_nLastRange = 0;
}

const CM010101_RecordList::Range* CM010101_RecordList::FindRange(std::uint32_t id) const
{
    // Bases rise from 0, so the range found by stepping back one exists: with bases 0 and 100, id
    // 100 gives the second range.
    const auto after = std::upper_bound(m_aRanges.begin(), m_aRanges.end(), id,
                                        [](std::uint32_t value, const Range& r) { return value < r.base; });
    return &*(after - 1);
}

std::uint32_t CM010101_RecordList::IdOf(const CM010101_OrgDBRecord& record)
{
    const CM010101_FieldStore* store = record.GetStore();
    const std::uint32_t row = record.GetRow();
    auto inside = [&](const Range& r) { return r.store == store && row >= r.first && row - r.first < r.count; };
    if (m_nLastRange < m_aRanges.size() && inside(m_aRanges[m_nLastRange]))
        return m_aRanges[m_nLastRange].base + (row - m_aRanges[m_nLastRange].first);
    for (std::size_t i = 0; i < m_aRanges.size(); ++i) {
        if (inside(m_aRanges[i])) {
            m_nLastRange = i;
            return m_aRanges[i].base + (row - m_aRanges[i].first);
        }
    }
    // A new range: every row of the store from the first it has no range for (the first time all
    // of them; when the store has grown since, its new rows), so ranges never overlap.
    std::uint32_t from = 0;
    for (const Range& r : m_aRanges)
        if (r.store == store)
            from = std::max(from, r.first + r.count);
    const std::uint64_t base = m_aRanges.empty() ? 0 : std::uint64_t(m_aRanges.back().base) + m_aRanges.back().count;
    // Taking at least row + 1 makes the range hold the row even without a store. If rows 0 to 9
    // have a range and the store now has 15, row 12 opens one with first 10, base 10, count 5 and
    // gets number 12.
    const std::uint32_t rows = std::max(store != nullptr ? store->RowCount() : 0, row + 1);
    const std::uint32_t count = rows - from;
    m_aRanges.push_back({store, from, std::uint32_t(base), count});
    m_nLastRange = m_aRanges.size() - 1;
    return std::uint32_t(base) + (row - from);
}

void CM010101_RecordList::push_back(const CM010101_OrgDBRecord& record)
{
    const std::uint32_t id = IdOf(record);
    OwnIds().push_back(id);
}

void CM010101_RecordList::Append(const CM010101_RecordList& other, std::size_t first, std::size_t last)
{
    OwnIds().reserve(size() + (last - first));
    // The other list may number the same rows differently, so each entry is read back as a record
    // and numbered anew.
    for (std::size_t i = first; i < last; ++i)
        push_back(other[i]);
}

void CM010101_RecordList::AppendStore(const CM010101_FieldStore* store)
{
    const std::uint32_t rows = store->RowCount();
    if (rows == 0)
        return;
    const std::uint32_t first = IdOf(CM010101_OrgDBRecord(store, 0));
    std::vector<std::uint32_t>& ids = OwnIds();
    ids.reserve(ids.size() + rows);
    // The store's range was laid out for all its rows, so their numbers follow on.
    const Range& r = m_aRanges[m_nLastRange];
    // IdOf has just set m_nLastRange to the range of row 0. If the store grew after that range was
    // made, the later rows lie in other ranges and are numbered one by one below.
    if (r.store == store && r.first == 0 && r.count >= rows) {
        for (std::uint32_t i = 0; i < rows; ++i)
            ids.push_back(first + i);
        return;
    }
    for (std::uint32_t i = 0; i < rows; ++i)
        push_back(CM010101_OrgDBRecord(store, i));
}

std::vector<std::uint32_t>& CM010101_RecordList::OwnIds()
{
    if (!m_pIds)
        m_pIds = std::make_shared<std::vector<std::uint32_t>>();
    else if (m_pIds.use_count() > 1)
        m_pIds = std::make_shared<std::vector<std::uint32_t>>(*m_pIds);
    return *m_pIds;
}

bool operator==(const CM010101_RecordList& a, const CM010101_RecordList& b)
{
    if (a.size() != b.size())
        return false;
    // Compares records, since equal lists can hold different numbers.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
