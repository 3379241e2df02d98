#pragma once
// The input step of a batch run: the records are already in memory, so it only shows the step on
// the progress window's second bar.
class CE60_Execution;

class CE61_InputDB {
public:
    explicit CE61_InputDB(CE60_Execution* execution) : m_pExecution(execution) {}
    virtual ~CE61_InputDB() = default;

    // Always 0.
    int ExecProc();

    CE60_Execution* m_pExecution;
};
