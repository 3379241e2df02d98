#pragma once
// One run (batch or test) on the current document.
#include <QList>

class CM010101_DBRecord;

class CE60_Execution {
public:
    // testFlag: 0 batch run, 1 test run; records: the records picked for a test run (none for a batch run).
    explicit CE60_Execution(int testFlag, const QList<CM010101_DBRecord*>* records = nullptr);
    virtual ~CE60_Execution();
    // 0 on success or cancel, nonzero on failure after its own messages and "[ERROR]" lines.
    int ExecProc();

private:
    int m_nTestFlag;
    const QList<CM010101_DBRecord*>* m_pRecords;
};
