#pragma once
// Element "output_doc" of the execution section: the layout document a batch run makes.
// Also the base of "test_output_doc", which differs only in its default file.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM0806_OutputDoc : public CM00_KSXElement {
public:
    explicit CM0806_OutputDoc(CM00_KSXElement* parent, const QString& fname = {}) : m_pParent(parent), m_strFName(fname) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(short output, const QString& fname, short open);

    CM00_KSXElement* m_pParent;
    short m_nOutput = 0;
    QString m_strFName;
    short m_nOpen = 0;
};
