#pragma once
// The intermediate file of column processing.
class CE60_Execution;
class CE63_SortRecord;

class CE64_CreateConvertFieldFile {
public:
    // sortRecord is null in a test run.
    CE64_CreateConvertFieldFile(CE60_Execution* execution, CE63_SortRecord* sortRecord);
    virtual ~CE64_CreateConvertFieldFile();

    // Writes the file when its output flag is on; 0 or 1.
    int ExecProc();

    CE60_Execution* m_pExecution;
    CE63_SortRecord* m_pSortRecord;
};
