/*
 * Keeps one path under an attribute name fixed at construction, which loading and saving share.
 */
#include "model/M09_PathElement.h"

#include "core/ZWTINI.h"
#include "platform/XmlElement.h"

CM09_PathElement::CM09_PathElement(CM00_KSXElement* parent, const QString& attribute, const QString& settingsValue)
    : m_pParent(parent), m_strAttribute(attribute), m_strValue(Settings().MakeAbsolutePath(settingsValue))
{
}

int CM09_PathElement::OpenKSX(const CXmlElement& node)
{
    // Unlike the default, this text does not go through MakeAbsolutePath, so a relative path stays
    // relative.
    m_strValue = GetAttribute(node, m_strAttribute);
    return 0;
}

int CM09_PathElement::Save(CXmlElement& element) const
{
    element.SetAttribute(m_strAttribute, m_strValue);
    return 0;
}
