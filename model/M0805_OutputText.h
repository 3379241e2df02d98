#pragma once
// Element "output_text" of the execution section: the tagged text of a batch run.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM0805_OutputText : public CM00_KSXElement {
public:
    explicit CM0805_OutputText(CM00_KSXElement* parent) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(short output, const QString& fname, short encoding, short open);

    CM00_KSXElement* m_pParent;
    short m_nOutput = 0;
    QString m_strFName;
    short m_nEncoding = 3;
    short m_nOpen = 0;
};
