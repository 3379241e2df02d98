/*
 * Carries an element through open and save as a stored copy of its node, which Save replays into
 * the element the parent has created.
 */
#include "model/M00_PassThroughElement.h"

int CM00_PassThroughElement::OpenKSX(const CXmlElement& node)
{
    m_read = node; // a second element of the same name replaces the first, as with the built sections
    return 0;
}

int CM00_PassThroughElement::Save(CXmlElement& element) const
{
    // Nothing was read: the parent's element stays as it is, and that counts as success.
    if (!m_read)
        return 0;
    for (const auto& [name, value] : m_read->Attributes())
        element.SetAttribute(name, value);
    for (const CXmlElement::Node& n : m_read->Children()) {
        switch (n.kind) {
        case CXmlElement::NodeKind::Element:
            element.AppendElement(*n.element);
            break;
        case CXmlElement::NodeKind::Text:
            element.AppendText(n.text);
            break;
        case CXmlElement::NodeKind::Comment:
            element.AppendComment(n.text);
            break;
        }
    }
    return 0;
}
