/*
 * Carries one input column's number and name between its XML element and the object without
 * checking either, and passes the name through the renamer when the field definitions change their
 * names.
 */
#include "model/M040201_InField.h"

#include "model/M0200_FieldRenamer.h"
#include "platform/XmlElement.h"

int CM040201_InField::OpenKSX(const CXmlElement& node)
{
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_strName = GetAttribute(node, QStringLiteral("name"));
    return 0;
}

int CM040201_InField::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("name"), m_strName);
    return 0;
}

void CM040201_InField::UpdateFieldName(const CM0200_FieldRenamer& renamer) { m_strName = renamer.GetNewName(m_strName); }
