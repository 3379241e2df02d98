#pragma once
// Row selection: keeps the records that pass the row-extraction conditions, in input order.
#include "model/M010101_RecordList.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CE60_Execution;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM02_RecordSelection;

class CE62_SelectRecord {
public:
    using RecordList = CM010101_RecordList;

    // From a run: its working record list is the input.
    explicit CE62_SelectRecord(CE60_Execution* execution);
    // From a record list (the row-extraction test).
    explicit CE62_SelectRecord(const RecordList& records);
    virtual ~CE62_SelectRecord();

    // Always 0 (also after a cancel, with the records selected until then). Run once per object.
    int ExecProc();
    int ExecLogicalOperatorAnd();
    int ExecLogicalOperatorOr();

    // Texts ("%d", or empty) of the selected record at `index`: its input file's number, its number
    // in that file and that file's record count, by its place in the input list against the input
    // files' record counts. An index outside the selection is a programming error (asserted; an
    // empty text in a release build).
    QString GetDBFileNo(int index) const;
    QString GetDBRecNo(int index) const;
    QString GetDBEndRecNo(int index) const;
    // The same numbers (kNoNumber for a place beyond the input files); false outside the selection.
    bool GetNumbers(int index, int& fileNo, int& recNo, int& endRecNo) const;
    // How many selected records have numbers: all of them once the selection ran.
    int GetNumberCount() const { return int(m_aSelectPosition.size()); }

    // A record outside every input file has no numbers.
    static constexpr int kNoNumber = -1;

    CE60_Execution* m_pExecution = nullptr;
    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM02_RecordSelection* m_pRecordSelection = nullptr;
    RecordList m_aInputRecords;
    RecordList m_aSelectRecords;
    // The place of each selected record in the input list, from which its numbers follow.
    std::vector<std::uint32_t> m_aSelectPosition;
    // The neighbours of the record under test, read by the condition evaluation (null at the ends).
    CM010101_OrgDBRecord m_prevRecord;
    CM010101_OrgDBRecord m_curRecord;
    CM010101_OrgDBRecord m_nextRecord;

private:
    // The input files' record counts, to number the records of the input list by position.
    class CFileRanges {
    public:
        explicit CFileRanges(const CM0101_OrgDB* orgDB);
        // The numbers of the record at `position` of the input list; false beyond the files.
        bool Numbers(std::uint32_t position, int& fileNo, int& recNo, int& endRecNo) const;

    private:
        std::vector<int> m_aCounts;
        std::vector<std::uint32_t> m_aEnds; // the input list's place after each file
    };
    QString NumberText(int index, int which) const;

    void Reset();
    int SelectLoop(bool useOr);

    // The input files' counts, taken when the selection runs (or when a number is first read).
    mutable CFileRanges m_ranges{nullptr};
    mutable bool m_bRanges = false;
};
