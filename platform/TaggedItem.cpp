/*
 * Builds single items of tagged text and writes them back as UTF-16, so that items appended in
 * order restore their source.
 */
#include "platform/TaggedItem.h"

CTaggedItem CTaggedItem::Character(char32_t code)
{
    CTaggedItem item;
    item.m_code = code;
    return item;
}

CTaggedItem CTaggedItem::Tag(QStringView text, bool closed)
{
    CTaggedItem item;
    item.m_kind = closed ? Kind::Tag : Kind::OpenTag;
    item.m_tag = text.toString();
    return item;
}

QString CTaggedItem::GetText() const
{
    QString out;
    AppendTo(out);
    return out;
}

void CTaggedItem::AppendTo(QString& out) const
{
    if (IsTag()) {
        out += m_tag;
    } else if (m_code > 0xFFFF) {
        // U+1F600 becomes D83D DE00; a lone surrogate is below 0x10000 and takes the other branch
        // unchanged.
        out += QChar(QChar::highSurrogate(m_code));
        out += QChar(QChar::lowSurrogate(m_code));
    } else {
        out += QChar(static_cast<char16_t>(m_code));
    }
}
