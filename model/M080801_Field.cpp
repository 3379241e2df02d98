/*
 * Moves one column entry between its XML element and the members. The output table creates an
 * entry for each field element, lets it read itself, and saves the entries in list order.
 */
#include "model/M080801_Field.h"

#include "platform/XmlElement.h"

int CM080801_Field::OpenKSX(const CXmlElement& node)
{
    m_strName = GetAttribute(node, QStringLiteral("name"));
    ReadFlag(GetAttribute(node, QStringLiteral("output")), m_nOutput);
    m_strModName = GetAttribute(node, QStringLiteral("mod_name"));
    return 0;
}

int CM080801_Field::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("name"), m_strName);
    element.SetAttribute(QStringLiteral("output"), WriteFlag(m_nOutput));
    element.SetAttribute(QStringLiteral("mod_name"), m_strModName);
    return 0;
}
