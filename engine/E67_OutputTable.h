#pragma once
// The output table: chosen and renamed columns of the processed records, as CSV or TSV.
#include <QString>

class CE60_Execution;

class CE67_OutputTable {
public:
    explicit CE67_OutputTable(CE60_Execution* execution);
    virtual ~CE67_OutputTable();

    // 0 or 1.
    int ExecProc();

    CE60_Execution* m_pExecution;
};
