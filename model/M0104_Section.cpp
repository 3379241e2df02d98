/*
 * Carries one section name between the element's name attribute and m_strName; both methods always
 * return 0.
 */
#include "model/M0104_Section.h"

#include "platform/XmlElement.h"

int CM0104_Section::OpenKSX(const CXmlElement& node)
{
    m_strName = GetAttribute(node, QStringLiteral("name"));
    return 0;
}

int CM0104_Section::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("name"), m_strName);
    return 0;
}
