/*
 * Holds a range end's three values and moves them unchecked between the XML element, the dialog's
 * value struct and the members. OpenKSX and Save use the same attribute names, so a name changed
 * in one must change in the other.
 */
#include "model/M04020200_Mark.h"

#include "platform/XmlElement.h"

int CM04020200_Mark::OpenKSX(const CXmlElement& node)
{
    ReadFlag(GetAttribute(node, QStringLiteral("flag")), m_nFlag);
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_strMark = GetAttribute(node, QStringLiteral("mark"));
    return 0;
}

int CM04020200_Mark::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("flag"), WriteFlag(m_nFlag));
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("mark"), m_strMark);
    return 0;
}

void CM04020200_Mark::SetFromDialog(const CRangeMarkValues& values)
{
    m_nFlag = values.flag;
    m_nNum = values.num;
    m_strMark = values.mark;
}
