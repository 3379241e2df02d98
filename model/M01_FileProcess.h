#pragma once
// The file-process section ("file_process"): input databases, field definitions, sample
// database, the sample and auto-generation documents and the sample-creation settings.
#include "model/M00_KSXElement.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDB.h"
#include "model/M0104_KSXAutoDoc.h"
#include "model/M0104_SampleDoc.h"
#include "model/M0105_SampleRecord.h"
#include "model/M0106_LayoutFile.h"
#include "model/M0107_InField.h"
#include "model/M0108_Ave.h"
#include "model/M0109_Excel.h"

#include <memory>

class CKSX;
class CXmlElement;

class CM01_FileProcess : public CM00_KSXElement {
public:
    explicit CM01_FileProcess(CKSX* owner);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // The line-break substitute of the "excel" element.
    QString GetExcelReturn() const { return m_pExcel->GetReturn(); }

    CKSX* m_pParent;
    std::unique_ptr<CM0101_OrgDB> m_pOrgDB;
    std::unique_ptr<CM0102_FldFormat> m_pFldFormat;
    std::unique_ptr<CM0103_SampleDB> m_pSampleDB;
    std::unique_ptr<CM0104_SampleDoc> m_pSampleDoc;
    std::unique_ptr<CM0104_KSXAutoDoc> m_pKSXAutoDoc;
    std::unique_ptr<CM0105_SampleRecord> m_pSampleRecord;
    std::unique_ptr<CM0106_LayoutFile> m_pLayoutFile;
    std::unique_ptr<CM0107_InField> m_pInField;
    std::unique_ptr<CM0108_Ave> m_pAve;
    std::unique_ptr<CM0109_Excel> m_pExcel;
};
