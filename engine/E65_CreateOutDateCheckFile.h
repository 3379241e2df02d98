#pragma once
// The output data check sheet: which columns each output record wrote, through which statements.
#include <QStringList>
#include <vector>

class CE60_Execution;
class CE65_CreateOutDateCheckData;
class CM010101_DBRecord;
class CM0102_FldFormat;

class CE65_CreateOutDateCheckFile {
public:
    explicit CE65_CreateOutDateCheckFile(CE60_Execution* execution);
    virtual ~CE65_CreateOutDateCheckFile();

    // A new entry for the record about to be written; owned by this object.
    CE65_CreateOutDateCheckData* AddRecord(CM010101_DBRecord* record);
    // Counts, builds the column list and writes the sheet; 0 or 1.
    int ExecProc();

    CM0102_FldFormat* m_pFldFormat = nullptr;
    CE60_Execution* m_pExecution;
    std::vector<CE65_CreateOutDateCheckData*> m_aData; // owned
    int m_nInputRecordCount = 0;
    int m_nExtractRecordCount = 0;
    int m_nOutputRecordCount = 0;
    QStringList m_aColumns;
};
