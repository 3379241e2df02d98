/*
 * Keeps two length limits that start from the settings and are replaced when the element is read.
 * Both are held as numbers and converted to text for the attributes.
 */
#include "model/M0915_MaxLength.h"

#include "core/ZWTINI.h"
#include "platform/XmlElement.h"

CM0915_MaxLength::CM0915_MaxLength(CM00_KSXElement* parent)
    : m_pParent(parent), m_nStyleName(Settings().GetMaxLengthStyleName()), m_nIfName(Settings().GetMaxLengthIfName())
{
}

int CM0915_MaxLength::OpenKSX(const CXmlElement& node)
{
    // Assigned without a condition, so whatever ReadInt returns replaces the limit taken from the
    // settings.
    m_nStyleName = ReadInt(GetAttribute(node, QStringLiteral("style_name")));
    m_nIfName = ReadInt(GetAttribute(node, QStringLiteral("if_name")));
    return 0;
}

int CM0915_MaxLength::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("style_name"), WriteInt(m_nStyleName));
    element.SetAttribute(QStringLiteral("if_name"), WriteInt(m_nIfName));
    return 0;
}
