#pragma once
// Document output: the layout application imports the tagged text into a template document.
#include <QString>

class CE60_Execution;

class CE66_CreateDocFile {
public:
    explicit CE66_CreateDocFile(CE60_Execution* execution);
    virtual ~CE66_CreateDocFile();

    // 0 or 1.
    int ExecProc();

    CE60_Execution* m_pExecution;
};
