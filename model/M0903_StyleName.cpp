/*
 * Holds a prefix and a suffix that start from the settings and are replaced when the element is
 * read.
 */
#include "model/M0903_StyleName.h"

#include "core/ZWTINI.h"
#include "platform/XmlElement.h"

CM0903_StyleName::CM0903_StyleName(CM00_KSXElement* parent)
    : m_pParent(parent), m_strPrefix(Settings().GetStyleNamePrefix()), m_strSuffix(Settings().GetStyleNameSuffix())
{
}

int CM0903_StyleName::OpenKSX(const CXmlElement& node)
{
    // Assigned without a check, so an empty prefix in the element overrides the one from the
    // settings.
    m_strPrefix = GetAttribute(node, QStringLiteral("prefix"));
    m_strSuffix = GetAttribute(node, QStringLiteral("suffix"));
    return 0;
}

int CM0903_StyleName::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("prefix"), m_strPrefix);
    element.SetAttribute(QStringLiteral("suffix"), m_strSuffix);
    return 0;
}
