#pragma once
// The execution section ("execution"): what a test run and a batch run use and produce.
// In automatic mode the command line's outputs replace the stored ones after reading.
#include "model/M00_KSXElement.h"
#include "model/M0801_SampleDB.h"
#include "model/M0802_OrgDB.h"
#include "model/M0803_SampleRecord.h"
#include "model/M0804_TemplateDoc.h"
#include "model/M0804_TestTemplateDoc.h"
#include "model/M0805_OutputText.h"
#include "model/M0805_TestOutputText.h"
#include "model/M0806_OutputDoc.h"
#include "model/M0806_TestOutputDoc.h"
#include "model/M0807_Intermediate.h"
#include "model/M0808_OutputTable.h"

#include <memory>
#include <vector>

class CKSX;
class CXmlElement;

// The automatic command line's outputs ("/o:" and "/t:"); empty means not given.
struct ExecutionOverrides {
    bool autoMode = false;
    QString output;
    QString table;
};

class CM08_Execution : public CM00_KSXElement {
public:
    explicit CM08_Execution(CKSX* owner);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Applies the application's automatic-mode outputs; always 0.
    int SetCommandLineParameter();
    void ApplyOverrides(const ExecutionOverrides& overrides);

    CKSX* m_pParent;
    std::unique_ptr<CM0801_SampleDB> m_pSampleDB;
    std::unique_ptr<CM0802_OrgDB> m_pOrgDB;
    std::unique_ptr<CM0803_SampleRecord> m_pSampleRecord;
    std::unique_ptr<CM0804_TestTemplateDoc> m_pTestTemplateDoc;
    std::unique_ptr<CM0804_TemplateDoc> m_pTemplateDoc;
    std::unique_ptr<CM0808_OutputTable> m_pOutputTable;
    std::unique_ptr<CM0805_TestOutputText> m_pTestOutputText;
    std::unique_ptr<CM0805_OutputText> m_pOutputText;
    std::unique_ptr<CM0806_TestOutputDoc> m_pTestOutputDoc;
    std::unique_ptr<CM0806_OutputDoc> m_pOutputDoc;
    std::vector<std::unique_ptr<CM0807_Intermediate>> m_aIntermediate;
};
