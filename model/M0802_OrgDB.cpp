/*
 * Carries one number between the attribute "num" and m_nNum; both directions return 0.
 */
#include "model/M0802_OrgDB.h"

#include "platform/XmlElement.h"

int CM0802_OrgDB::OpenKSX(const CXmlElement& node)
{
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    return 0;
}

int CM0802_OrgDB::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    return 0;
}
