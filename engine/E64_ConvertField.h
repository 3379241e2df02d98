#pragma once
// Column processing: builds one processed record per sample row and per working record.
#include <QStringList>
#include <vector>

class CE60_Execution;
class CE64_NewDataRecord;

class CE64_ConvertField {
public:
    explicit CE64_ConvertField(CE60_Execution* execution);
    // Frees only the lists: after a successful run the driver owns the processed records.
    virtual ~CE64_ConvertField();

    // 0 on success and after a cancel, nonzero on failure (the records made are then deleted).
    int ExecProc();

    CE60_Execution* m_pExecution;
    CE64_NewDataRecord* m_pNewMinRecord = nullptr;
    CE64_NewDataRecord* m_pNewAveRecord = nullptr;
    CE64_NewDataRecord* m_pNewMaxRecord = nullptr;
    std::vector<CE64_NewDataRecord*> m_aNewRecords;
    QStringList m_aColumnTexts;
};
