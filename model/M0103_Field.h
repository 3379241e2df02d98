#pragma once
// One (column name, value) pair of a sample record kept in the style sheet.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM0103_Field : public CM00_KSXElement {
public:
    explicit CM0103_Field(CM00_KSXElement* parent) : m_pParent(parent) {}
    CM0103_Field(CM00_KSXElement* parent, const QString& name, const QString& value)
        : m_pParent(parent), m_strName(name), m_strValue(value) {}
    // "name" attribute; the value is the element's tag-text-escaped text.
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    CM00_KSXElement* m_pParent;
    QString m_strName;
    QString m_strValue;
};
