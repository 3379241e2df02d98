#include "model/M09_PathElement.h"

#include "platform/XmlElement.h"

int CM09_PathElement::OpenKSX(const CXmlElement& node)
{
    m_strValue = GetAttribute(node, m_strAttribute);
    return 0;
}

int CM09_PathElement::Save(CXmlElement& element) const
{
    element.SetAttribute(m_strAttribute, m_strValue);
    return 0;
}
