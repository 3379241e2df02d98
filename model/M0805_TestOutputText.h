#pragma once
// Element "test_output_text" of the execution section: the tagged text of a test run.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM0805_TestOutputText : public CM00_KSXElement {
public:
    explicit CM0805_TestOutputText(CM00_KSXElement* parent);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(const QString& fname, short encoding, short open);

    CM00_KSXElement* m_pParent;
    QString m_strFName;
    short m_nEncoding = 3;
    short m_nOpen = 0;
};
