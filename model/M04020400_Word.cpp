/*
 * Keeps an added text and its flag, with the text unescaped in memory and escaped only in the XML.
 * SetFromDialog therefore takes plain text; escaping it beforehand would escape it twice on
 * saving.
 */
#include "model/M04020400_Word.h"

#include "core/TagTextEscape.h"
#include "platform/XmlElement.h"

int CM04020400_Word::OpenKSX(const CXmlElement& node)
{
    m_strWord = UnescapeTagText(GetAttribute(node, QStringLiteral("word")));
    ReadFlag(GetAttribute(node, QStringLiteral("if_empty")), m_nIfEmpty);
    return 0;
}

int CM04020400_Word::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("word"), EscapeTagText(m_strWord));
    element.SetAttribute(QStringLiteral("if_empty"), WriteFlag(m_nIfEmpty));
    return 0;
}

void CM04020400_Word::SetFromDialog(const CWordValues& values)
{
    m_strWord = values.word;
    m_nIfEmpty = values.ifEmpty;
}
