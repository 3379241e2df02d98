#pragma once
// Element "ave": how the average sample record is chosen (0 median, 1 mean, 2 mode of the value lengths).
#include "model/M00_KSXElement.h"

class CM01_FileProcess;
class CXmlElement;

class CM0108_Ave : public CM00_KSXElement {
public:
    explicit CM0108_Ave(CM01_FileProcess* parent = nullptr);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // From the options page: a changed value is taken and marks the options modified.
    void SetFromDialog(const short& value);
    short GetValue() const { return m_value; }

    CM01_FileProcess* m_pParent;
    short m_value;
};
