#pragma once
// One run of the current document: a test run (flag 1) or a batch run (flag 0). The steps of a
// run read the public members below directly; the driver owns the step objects and the processed
// columns and deletes them with itself.
#include "engine/E64_NewDataRecord.h"
#include "model/M010101_RecordList.h"

#include <memory>

class CE11_UseRecord;
class CKSX;
class CE62_SelectRecord;
class CE63_SortRecord;
class CE64_ConvertField;
class CE64_NewDataColumns;
class CE65_CreateOutDateCheckFile;
class CE65_StyleProc;
class CE66_CreateDocFile;
class CM0101_OrgDB;
class CM0102_FldFormat;
class CM0103_SampleDB;
class CM0103_SampleDBRecord;
class CM08_Execution;

class CE60_Execution {
public:
    using RecordList = CM010101_RecordList;

    // testFlag: 0 batch run, 1 test run; useRecord: the records picked for a test run (not owned,
    // null in a batch run).
    explicit CE60_Execution(int testFlag, CE11_UseRecord* useRecord = nullptr);
    virtual ~CE60_Execution();
    CE60_Execution(const CE60_Execution&) = delete;
    CE60_Execution& operator=(const CE60_Execution&) = delete;

    // A run the user cancelled at a step's question (the layout application's, in the document
    // step) or while the layout application worked: no document was made.
    static constexpr int kCancelled = 2;

    // 0 when the run finished or was cancelled in the progress window between steps; kCancelled;
    // 1 when a step failed. Files finished before a cancel stay.
    int ExecProc();

    // The main-bar steps a complete run takes, for the progress window's range: a test run 4 (5
    // with a test document), a batch run 6, +1 with the table, +2 with tagged text or a
    // document, +1 more with a document.
    static int GetProgressStepCount(int testFlag, const CM08_Execution& execution);

    unsigned char m_cTestFlag;
    CE11_UseRecord* m_pUseRecord;

    // Of the current document, not owned.
    CM0101_OrgDB* m_pOrgDB = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0103_SampleDB* m_pSampleDB = nullptr;
    CM08_Execution* m_pExecution = nullptr;

    // The records of the run in output order; the rows belong to their input files.
    RecordList m_aRecords;

    // The processed columns of the samples present (minimum, average, maximum) and of the entries
    // of m_aRecords, in the same order; owned, made by column processing.
    std::unique_ptr<CE64_NewDataColumns> m_pNewSamples;
    std::unique_ptr<CE64_NewDataColumns> m_pNewRecords;
    int m_aNewSampleRow[3] = {-1, -1, -1}; // the row of each sample in m_pNewSamples, -1 when absent
    // The processed record of a sample (0 minimum, 1 average, 2 maximum) or of entry p of
    // m_aRecords; null when column processing made none.
    CE64_NewDataRecord GetNewSampleRecord(int kind) const;
    CE64_NewDataRecord GetNewRecord(std::size_t p) const;

    // Sample rows of a test run (not owned); null in a batch run and for samples not used.
    CM0103_SampleDBRecord* m_pSampleTitleRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleMinRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleAveRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleMaxRecord = nullptr;

    // Step objects, owned; null until their step creates them.
    CE62_SelectRecord* m_pSelectRecord = nullptr;
    CE63_SortRecord* m_pSortRecord = nullptr;
    CE64_ConvertField* m_pConvertField = nullptr;
    CE65_StyleProc* m_pStyleProc = nullptr;
    CE66_CreateDocFile* m_pCreateDocFile = nullptr;
    CE65_CreateOutDateCheckFile* m_pOutDataCheckFile = nullptr;

private:
    // The driver's own share of the run: which optional steps run.
    bool IsTableOn() const;
    bool IsTextOn() const;
    bool IsDocOn() const;
    bool IsTestDocOn() const;
    // Steps the main bar; true when the user cancelled.
    static bool Step();
    static bool IsCancelled();
    void AppendAllRecords(RecordList& list) const;
    int TakeUseRecords();
    void TakeProcessedRecords();
    void DeleteProcessedRecords();
    void OpenResults() const;

    int CheckFieldNames(const CKSX& doc) const;
    int GetUseRecord();
    int InputDB();
    int SelectRecord();
    int SortRecord();
    int ConvertField();
    int OutputTable();
    int StyleProc();
    int CreateOutDataCheck();
    int CreateDocFile();
};
