#pragma once
// A list of records of input files at four bytes a record: the working lists of the runs and of
// the record tests. Each entry is a number in a space that the list lays out over the stores of
// the records it was given: one range of numbers for all rows of a store, and one more for its
// new rows when a store has grown since, so there are never more numbers than rows. Reading an
// entry gives the record back. A record may stand in the list more than once. Copies share their
// entries until one of them changes, so the steps of a run can each keep the list they were given.
#include "model/M010101_OrgDBRecord.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class CM010101_RecordList {
public:
    CM010101_RecordList() = default;
    CM010101_RecordList(std::initializer_list<CM010101_OrgDBRecord> records);

    std::size_t size() const { return m_pIds ? m_pIds->size() : 0; }
    bool empty() const { return size() == 0; }
    void clear();
    void reserve(std::size_t count) { OwnIds().reserve(count); }
    void shrink_to_fit() { OwnIds().shrink_to_fit(); }

    CM010101_OrgDBRecord operator[](std::size_t i) const { return At((*m_pIds)[i]); }
    CM010101_OrgDBRecord front() const { return (*this)[0]; }
    CM010101_OrgDBRecord back() const { return (*this)[size() - 1]; }
    void push_back(const CM010101_OrgDBRecord& record);
    // Appends entries first .. last - 1 of `other`.
    void Append(const CM010101_RecordList& other, std::size_t first, std::size_t last);
    // Appends every data record of a store, in row order.
    void AppendStore(const CM010101_FieldStore* store);

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CM010101_OrgDBRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CM010101_OrgDBRecord;
        const_iterator() = default;
        const_iterator(const CM010101_RecordList* list, std::size_t i) : m_pList(list), m_nAt(i) {}
        CM010101_OrgDBRecord operator*() const { return (*m_pList)[m_nAt]; }
        const_iterator& operator++() { ++m_nAt; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_nAt; return was; }
        const_iterator& operator--() { --m_nAt; return *this; }
        const_iterator& operator+=(difference_type n) { m_nAt = std::size_t(difference_type(m_nAt) + n); return *this; }
        const_iterator operator+(difference_type n) const { const_iterator r = *this; return r += n; }
        const_iterator operator-(difference_type n) const { const_iterator r = *this; return r += -n; }
        difference_type operator-(const const_iterator& o) const { return difference_type(m_nAt) - difference_type(o.m_nAt); }
        CM010101_OrgDBRecord operator[](difference_type n) const { return (*m_pList)[std::size_t(difference_type(m_nAt) + n)]; }
        bool operator==(const const_iterator& o) const { return m_nAt == o.m_nAt; }
        bool operator!=(const const_iterator& o) const { return m_nAt != o.m_nAt; }
        bool operator<(const const_iterator& o) const { return m_nAt < o.m_nAt; }

    private:
        const CM010101_RecordList* m_pList = nullptr;
        std::size_t m_nAt = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const CM010101_RecordList& a, const CM010101_RecordList& b);

private:
    // Numbers base .. base + count - 1 stand for rows first .. first + count - 1 of a store.
    struct Range {
        const CM010101_FieldStore* store;
        std::uint32_t first;
        std::uint32_t base;
        std::uint32_t count;
    };
    CM010101_OrgDBRecord At(std::uint32_t id) const
    {
        const Range* r = m_aRanges.data();
        if (m_aRanges.size() > 1)
            r = FindRange(id);
        return CM010101_OrgDBRecord(r->store, r->first + (id - r->base));
    }
    const Range* FindRange(std::uint32_t id) const;
    std::uint32_t IdOf(const CM010101_OrgDBRecord& record);

    std::vector<Range> m_aRanges; // in the order of their numbers
    // The entries, shared with copies; OwnIds gives this list its own before it changes them.
    std::vector<std::uint32_t>& OwnIds();
    std::shared_ptr<std::vector<std::uint32_t>> m_pIds;
    std::size_t m_nLastRange = 0;
};
