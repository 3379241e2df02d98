/*
 * Converts a tag template at its borders: unescaped when it comes from the settings or a style
 * sheet, escaped when saved.
 */
#include "model/M09_TagTemplateElement.h"

#include "core/TagTextEscape.h"
#include "platform/XmlElement.h"

CM09_TagTemplateElement::CM09_TagTemplateElement(CM00_KSXElement* parent, const QString& escapedDefault)
    : m_pParent(parent), m_strComment(UnescapeTagText(escapedDefault))
{
}

int CM09_TagTemplateElement::OpenKSX(const CXmlElement& node)
{
    const QString text = GetAttribute(node, QStringLiteral("comment"));
    // Tested before unescaping; without text the template already held stays in place.
    if (!text.isEmpty())
        m_strComment = UnescapeTagText(text);
    return 0;
}

int CM09_TagTemplateElement::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("comment"), EscapeTagText(m_strComment));
    return 0;
}
