#pragma once
// One column entry ("field") of the output table: the column's name, whether it is written and
// the header it is written under.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM080801_Field : public CM00_KSXElement {
public:
    explicit CM080801_Field(CM00_KSXElement* parent) : m_pParent(parent) {}
    CM080801_Field(CM00_KSXElement* parent, const QString& name) : m_pParent(parent), m_strName(name), m_strModName(name) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    CM00_KSXElement* m_pParent;
    QString m_strName;
    short m_nOutput = 1;
    QString m_strModName;
};
