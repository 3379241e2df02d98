#pragma once
// Sorting: orders the kept records by the sort keys, optionally through conversion tables.
#include "model/M010101_RecordList.h"
#include "platform/PageAllocator.h"

#include <QString>
#include <cstdint>
#include <vector>

class CE62_SelectRecord;
class CE63_SortFieldData;
class CM0102_FldFormat;
class CM03_SortKeys;

class CE63_SortRecord {
public:
    using RecordList = CM010101_RecordList;
    struct KeyEntry {
        QString key;    // the joined key text
        QString index;  // position in the records to sort, "%d" from 0
    };

    // From a run: the kept records of the row selection.
    explicit CE63_SortRecord(CE62_SelectRecord* selectRecord);
    // From a record list (the sort test).
    explicit CE63_SortRecord(const RecordList& records);
    virtual ~CE63_SortRecord();
    CE63_SortRecord(const CE63_SortRecord&) = delete;
    CE63_SortRecord& operator=(const CE63_SortRecord&) = delete;

    // 0 on success and after a cancel (m_bCancelled; the sorted list is then incomplete),
    // nonzero when a conversion table failed.
    int ExecProc();
    // The per-key data and sort values; 0, or a conversion table's failure. Without
    // `plainValues` the keys without tables get no values (their columns are read in place).
    int SetSortData(bool plainValues = true);
    // The position of the first field definition with exactly this name, -1 when there is none.
    int GetFieldIndex(const QString& name) const;
    // One key text per record: the encoded sort values, each composed (NFC) so that canonically
    // equal values (が, and か with U+3099) sort as one, then input-file and record number. The
    // sort values themselves stay as the column or the tables gave them.
    void MakeSortKey();
    // Orders the key table entries first .. last by their key texts (UTF-16 code unit order),
    // moving every key's sort values along.
    void QuickSort(int first, int last);
    // Orders the records by the ranks of their sort values among each key's distinct values, then
    // input-file and record numbers as integers, when that gives exactly the order of the key
    // texts. Only the sorted records result: no key table, and no sort values for keys without
    // tables. False (nothing sorted) when some value or number would order differently.
    bool SortByValues();

    CE62_SelectRecord* m_pSelectRecord = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM03_SortKeys* m_pSortKeys = nullptr;
    RecordList m_aRecords;
    RecordList m_aSortRecords;
    std::vector<CE63_SortFieldData*> m_aSortFieldData; // owned, one per sort key
    std::vector<KeyEntry> m_aKeyTable;
    bool m_bCancelled = false;
    // The key table and every key's sort values, for the intermediate files; without them the
    // sort may take the faster path of SortByValues.
    bool m_bKeyTable = true;

private:
    void TakeDocument();
    // The sort values of one key whose column is at `index`, through the key's tables.
    int ConvertColumn(CE63_SortFieldData& data, int index);
    // The column converted one distinct value at a time when that gives the joined conversion's
    // result; false when it may not (the caller converts the column joined).
    bool ConvertDistinctValues(CE63_SortFieldData& data, int index);
    // The sort's working arrays, given back to the system as soon as the sort is done.
    using Ranks = std::vector<uint32_t, CPageAllocator<uint32_t>>;
    using PackedKeys = std::vector<unsigned __int128, CPageAllocator<unsigned __int128>>;
    bool RankKey(const CE63_SortFieldData& data, Ranks& field, size_t& distinctCount) const;
    static void SortInParts(PackedKeys& keys);
    // The sort values of the keys without tables, left out while the faster path was possible.
    void AddPlainValues();
    // The input-file and record numbers that break ties for record i.
    void TieBreak(int i, int& fileNo, int& recNo) const;
};
