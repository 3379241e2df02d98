/*
 * Carries one flag between the attribute "input" and m_nInput; both directions return 0.
 */
#include "model/M0801_SampleDB.h"

#include "platform/XmlElement.h"

int CM0801_SampleDB::OpenKSX(const CXmlElement& node)
{
    ReadFlag(GetAttribute(node, QStringLiteral("input")), m_nInput);
    return 0;
}

int CM0801_SampleDB::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("input"), WriteFlag(m_nInput));
    return 0;
}
