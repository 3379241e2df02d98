#pragma once
// Element "in_field": whether empty values take part when the sample records are computed (0 "ignored", 1 "included").
#include "model/M00_KSXElement.h"

class CM01_FileProcess;
class CXmlElement;

class CM0107_InField : public CM00_KSXElement {
public:
    explicit CM0107_InField(CM01_FileProcess* parent = nullptr);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // From the options page: a changed value is taken and marks the options modified.
    void SetFromDialog(const short& value);
    short GetNull() const { return m_value; }

    CM01_FileProcess* m_pParent;
    short m_value;
};
