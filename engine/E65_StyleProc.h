#pragma once
// Style processing: walks the procedure flow for every record and writes the tagged text.
#include <vector>

class CE60_Execution;
class CE64_NewDataRecord;
class CM010101_DBRecord;
class CM010101_OrgDBRecord;
class CM0102_FldFormat;
class CM0103_SampleDBRecord;
class CM05_ProcedureFlow;

class CE65_StyleProc {
public:
    explicit CE65_StyleProc(CE60_Execution* execution);
    virtual ~CE65_StyleProc();

    // 0 on success or cancel, 1 on a file error or when a node failed.
    int ExecProc();

    CE60_Execution* m_pExecution;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    std::vector<CM010101_OrgDBRecord*> m_aRecords;
    std::vector<CE64_NewDataRecord*> m_aNewRecords;
    CM0103_SampleDBRecord* m_pSampleMinRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleAveRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleMaxRecord = nullptr;
    CE64_NewDataRecord* m_pNewMinRecord = nullptr;
    CE64_NewDataRecord* m_pNewAveRecord = nullptr;
    CE64_NewDataRecord* m_pNewMaxRecord = nullptr;

    // The record context, copied by the condition evaluation.
    CM010101_DBRecord* m_pPrevRecord = nullptr;
    CM010101_DBRecord* m_pCurRecord = nullptr;
    CM010101_DBRecord* m_pNextRecord = nullptr;
    CE64_NewDataRecord* m_pPrevNewRecord = nullptr;
    CE64_NewDataRecord* m_pCurNewRecord = nullptr;
    CE64_NewDataRecord* m_pNextNewRecord = nullptr;
    int m_nOutputRecNo = 0;
    int m_nOutputEndRecNo = 0;

    CM05_ProcedureFlow* m_pProcedureFlow = nullptr;
};
