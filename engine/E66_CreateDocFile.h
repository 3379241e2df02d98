#pragma once
// Document output: the layout application imports the tagged text into a template document.
#include <QString>

class CE60_Execution;

class CE66_CreateDocFile {
public:
    explicit CE66_CreateDocFile(CE60_Execution* execution);
    virtual ~CE66_CreateDocFile();

    // 0 when the document was made or document output is off; CE60_Execution::kCancelled when the
    // user cancelled at the layout-application question, while waiting for another run's turn at
    // it, or while it worked (no document is made, nothing is shown); 1 on failure. The check and
    // the import are one turn of this account's runs at the layout application.
    int ExecProc();

    CE60_Execution* m_pExecution;
    QString m_strTaggedTextPath;
    short m_nOutputFlag = 0;
    QString m_strOutputDocPath;
    short m_nOpenFlag = 0;
    QString m_strTemplatePath;
    QString m_strTemplateSection;

private:
    int Fail();
    int Cancelled() const;
    void ShowFailure() const;
    int m_nErrorsBefore = 0; // errors shown before this step: a cause shown since stays the status
};
