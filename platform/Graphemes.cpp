#include "platform/Graphemes.h"

namespace {
// Below U+0300 only CR LF joins two units (marks, selectors, modifiers, joiners, jamo and regional
// indicators all lie above): such a text needs no boundary finder, which costs per record.
bool EveryUnitIsACharacter(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x300 || c == u'\r')
            return false;
    return true;
}
} // namespace

CGraphemes::CGraphemes(QStringView text) : m_text(text)
{
    if (!EveryUnitIsACharacter(text))
        m_finder.emplace(QTextBoundaryFinder::Grapheme, text);
}

qsizetype CGraphemes::Next()
{
    if (m_pos >= m_text.size())
        return -1;
    m_pos = m_finder ? m_finder->toNextBoundary() : m_pos + 1;
    return m_pos;
}

qsizetype CGraphemes::Count(QStringView text)
{
    if (EveryUnitIsACharacter(text))
        return text.size();
    CGraphemes walk(text);
    qsizetype count = 0;
    while (walk.Next() >= 0)
        ++count;
    return count;
}

qsizetype CGraphemes::LengthOf(QStringView text, qsizetype n)
{
    if (EveryUnitIsACharacter(text))
        return qBound(qsizetype(0), n, text.size());
    CGraphemes walk(text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = walk.Next();
        if (next < 0)
            break;
        end = next;
    }
    return end;
}

qsizetype CGraphemes::LastStart(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (EveryUnitIsACharacter(text))
        return text.size() - 1;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    return finder.toPreviousBoundary();
}

char32_t CGraphemes::Base(QStringView character)
{
    if (character.isEmpty())
        return 0;
    const QChar first = character[0];
    if (first.isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, character[1]);
    return first.unicode();
}
