#pragma once
// Row selection: keeps the records that pass the row-extraction conditions, in input order.
#include <QString>
#include <QStringList>
#include <vector>

class CE60_Execution;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM02_RecordSelection;
class CM010101_OrgDBRecord;

class CE62_SelectRecord {
public:
    using RecordList = std::vector<CM010101_OrgDBRecord*>;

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
    // in that file and that file's record count. An index outside the selection is a programming
    // error (asserted; an empty text in a release build).
    QString GetDBFileNo(int index) const;
    QString GetDBRecNo(int index) const;
    QString GetDBEndRecNo(int index) const;
    // The text of number `index` of one of the lists below; empty outside it and for kNoNumber.
    static QString NumberText(const std::vector<int>& numbers, int index);

    // A record outside every input file has no numbers.
    static constexpr int kNoNumber = -1;

    CE60_Execution* m_pExecution = nullptr;
    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM02_RecordSelection* m_pRecordSelection = nullptr;
    RecordList m_aInputRecords;
    RecordList m_aSelectRecords;
    // Kept as integers and written as text only where a file shows them.
    std::vector<int> m_aDBFileNo;
    std::vector<int> m_aDBRecNo;
    std::vector<int> m_aDBEndRecNo;
    // The neighbours of the record under test, read by the condition evaluation.
    CM010101_OrgDBRecord* m_pPrevRecord = nullptr;
    CM010101_OrgDBRecord* m_pCurRecord = nullptr;
    CM010101_OrgDBRecord* m_pNextRecord = nullptr;

private:
    // The input files' record counts, to number the records of the input list by position.
    class CFileRanges {
    public:
        explicit CFileRanges(const CM0101_OrgDB* orgDB);
        void AppendNumbers(int position, std::vector<int>& fileNo, std::vector<int>& recNo, std::vector<int>& endRecNo);

    private:
        std::vector<int> m_aCounts;
        size_t m_nFile = 0;
        int m_nBase = 0;
    };

    void Reset();
    int SelectLoop(bool useOr);
};
