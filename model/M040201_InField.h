#pragma once
// One input column of a processed column: element "in_field" with "num" and "name". The name is a
// column of the field definitions or a record-number pseudo-column; it is kept as read even when
// no such column exists (the run's checks report it).
#include "model/M00_KSXElement.h"

#include <QString>

class CM0402_NewField;
class CM0200_FieldRenamer;
class CXmlElement;

class CM040201_InField : public CM00_KSXElement {
public:
    explicit CM040201_InField(CM0402_NewField* owner, const QString& name = QString()) : m_pParent(owner), m_strName(name) {}

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    CM0402_NewField* m_pParent;
    int m_nNum = 0;
    QString m_strName;
};
