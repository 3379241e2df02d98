#pragma once
// One section name of a layout document element ("section" child with its "name").
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM0104_Section : public CM00_KSXElement {
public:
    CM0104_Section(CM00_KSXElement* parent, const QString& name) : m_pParent(parent), m_strName(name) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    CM00_KSXElement* m_pParent;
    QString m_strName;
};
