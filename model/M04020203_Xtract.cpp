/*
 * Moves the extraction's flag and two numbers between the XML element, the dialog's value struct
 * and the members. Nothing here compares the numbers or limits them, so a reader of GetValues has
 * to expect zero or negative ones.
 */
#include "model/M04020203_Xtract.h"

#include "platform/XmlElement.h"

int CM04020203_Xtract::OpenKSX(const CXmlElement& node)
{
    ReadFlag(GetAttribute(node, QStringLiteral("flag")), m_nFlag);
    m_nFrom = ReadInt(GetAttribute(node, QStringLiteral("from")));
    m_nTo = ReadInt(GetAttribute(node, QStringLiteral("to")));
    return 0;
}

int CM04020203_Xtract::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("flag"), WriteFlag(m_nFlag));
    element.SetAttribute(QStringLiteral("from"), WriteInt(m_nFrom));
    element.SetAttribute(QStringLiteral("to"), WriteInt(m_nTo));
    return 0;
}

void CM04020203_Xtract::SetFromDialog(const CXtractValues& values)
{
    m_nFlag = values.flag;
    m_nFrom = values.from;
    m_nTo = values.to;
}
