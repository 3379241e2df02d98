#pragma once
// One "intermediate" element of the execution section: the records written after row extraction
// (kind 0), sorting (1) or column processing (2). An element of another kind is not read.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM0807_Intermediate : public CM00_KSXElement {
public:
    CM0807_Intermediate(CM00_KSXElement* parent, short kind);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // From the options page; returns true when output or fname changed.
    bool SetFromDialog(short output, const QString& fname);
    QString ProcessText() const;

    CM00_KSXElement* m_pParent;
    short m_nKind;
    short m_nOutput = 0;
    QString m_strFName;
    short m_nEncoding = 3;
};
