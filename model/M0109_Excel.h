#pragma once
// Element "excel": the text that stands for a line break inside an input field or a table cell.
#include "model/M00_KSXElement.h"

class CM01_FileProcess;
class CXmlElement;

class CM0109_Excel : public CM00_KSXElement {
public:
    explicit CM0109_Excel(CM01_FileProcess* parent = nullptr);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // From the options page: a changed value is taken and marks the options modified.
    void SetFromDialog(const QString& value);
    QString GetReturn() const { return m_value; }

    CM01_FileProcess* m_pParent;
    QString m_value;
};
