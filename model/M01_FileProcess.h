#pragma once
// The file-process section ("file_process"). The input databases and the field definitions are
// built; its other children are kept as read and written back unchanged until their classes exist.
#include "model/M00_KSXElement.h"
#include "model/M00_PassThroughElement.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"

#include <memory>
#include <vector>

class CKSX;
class CXmlElement;

class CM01_FileProcess : public CM00_KSXElement {
public:
    explicit CM01_FileProcess(CKSX* owner);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // The line-break text of the "excel" element ("return"); the settings' default without one.
    QString GetExcelReturn() const;

    CKSX* m_pParent;
    std::unique_ptr<CM0101_OrgDB> m_pOrgDB;
    std::unique_ptr<CM0102_FldFormat> m_pFldFormat;

private:
    CM00_PassThroughElement* Kept(const QString& name) const;
    std::vector<std::unique_ptr<CM00_PassThroughElement>> m_aKept;
};
