#include "model/M0103_Field.h"

#include "core/TagTextEscape.h"
#include "platform/XmlElement.h"

int CM0103_Field::OpenKSX(const CXmlElement& node)
{
    m_strName = GetAttribute(node, QStringLiteral("name"));
    m_strValue = UnescapeTagText(GetText(node));
    return 0;
}

int CM0103_Field::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("name"), m_strName);
    element.AppendText(EscapeTagText(m_strValue));
    return 0;
}
