#pragma once
// Element "style_name": prefix and suffix of the names of generated style statements.
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0903_StyleName : public CM00_KSXElement {
public:
    explicit CM0903_StyleName(CM00_KSXElement* parent);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    QString GetPrefix() const { return m_strPrefix; }
    QString GetSuffix() const { return m_strSuffix; }

    CM00_KSXElement* m_pParent;
    QString m_strPrefix;
    QString m_strSuffix;
};
