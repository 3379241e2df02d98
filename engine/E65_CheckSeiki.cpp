#include "engine/E65_CheckSeiki.h"

#include "platform/Graphemes.h"

#include <QList>
#include <algorithm>

namespace {
constexpr QStringView kMinus = u"-";
constexpr QStringView kEscape = u"\\";

bool IsOneCodePoint(QStringView character)
{
    return character.size() == 1 || (character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate());
}

// The characters of a set text. "-" and "\\" are syntax and stand alone: a mark after one (the end
// of "ぁ-\u3099") is a character of its own, as at the start of a text.
QList<QStringView> SetCharacters(QStringView text)
{
    QList<QStringView> characters;
    CGraphemes walk(text);
    for (qsizetype start = 0, end; (end = walk.Next()) >= 0; start = end) {
        const QStringView c = text.sliced(start, end - start);
        if (c.size() > 1 && (c.startsWith(kMinus) || c.startsWith(kEscape))) {
            characters.append(c.left(1));
            characters.append(c.sliced(1));
        } else {
            characters.append(c);
        }
    }
    return characters;
}

// Reads one set character at i (an escape takes two); false on a bare "-", a lone trailing "\"
// or an unknown escape.
bool ReadChar(const QList<QStringView>& characters, qsizetype& i, QStringView& c)
{
    const QStringView first = characters[i];
    if (first == kMinus)
        return false;
    if (first != kEscape) {
        c = first;
        ++i;
        return true;
    }
    if (i + 1 >= characters.size())
        return false;
    const QStringView escaped = characters[i + 1];
    if (escaped != kMinus && escaped != kEscape)
        return false;
    c = escaped;
    i += 2;
    return true;
}
} // namespace

CE65_CheckSeiki::CE65_CheckSeiki(const QString& relationalOperator, const QString& text, const QString& seiki)
    : m_strOperator(relationalOperator), m_strText(text), m_strSeiki(seiki)
{
}

CE65_CheckSeiki::CE65_CheckSeiki(const QString& seiki) : m_strSeiki(seiki) {}

CE65_CheckSeiki::~CE65_CheckSeiki() = default;

int CE65_CheckSeiki::CheckFormat()
{
    // The set is read composed, as texts are tested: [ガ] holds か with U+3099.
    const QList<QStringView> characters = SetCharacters(CGraphemes::Composed(m_strSeiki, m_strComposedSeiki));
    const qsizetype count = characters.size();
    qsizetype i = 0;
    while (i < count) {
        QStringView start;
        if (!ReadChar(characters, i, start))
            return 1;
        if (i >= count || characters[i] != kMinus) {
            m_aSingle.push_back(start.toString());
            if (IsOneCodePoint(start))
                m_aSingleCodePoint.push_back(CGraphemes::Base(start));
            continue;
        }
        ++i; // the range's "-"
        QStringView end;
        if (i >= count || !ReadChar(characters, i, end))
            return 1;
        const char32_t first = CGraphemes::Base(start), last = CGraphemes::Base(end);
        m_aRangeStart.push_back(first);
        m_aRangeEnd.push_back(last);
        m_aSpan.push_back({std::min(first, last), std::max(first, last)});
    }
    return 0;
}

bool CE65_CheckSeiki::IsInSet(QStringView character) const
{
    const char32_t base = CGraphemes::Base(character);
    if (IsOneCodePoint(character))
        return IsCodePointInSet(base);
    return std::find(m_aSingle.begin(), m_aSingle.end(), character) != m_aSingle.end() || IsInRange(base);
}

bool CE65_CheckSeiki::IsCodePointInSet(char32_t c) const
{
    for (const char32_t single : m_aSingleCodePoint)
        if (single == c)
            return true;
    return IsInRange(c);
}

bool CE65_CheckSeiki::IsInRange(char32_t base) const
{
    for (const CSpan& span : m_aSpan)
        if (base - span.low <= span.high - span.low) // low <= base <= high, unsigned
            return true;
    return false;
}

bool CE65_CheckSeiki::CheckString()
{
    CheckFormat(); // a malformed set is used as far as it was parsed
    return Matches(m_strText);
}

bool CE65_CheckSeiki::Matches(QStringView text) const
{
    QString buffer;
    const QStringView t = CGraphemes::Composed(text, buffer);
    const qsizetype length = t.size(); // in units: 0 exactly when there is no character
    // Scans stop as soon as the result is known.
    // A character of one unit, as most are, goes straight to the code point's test.
    auto inSet = [&](qsizetype start, qsizetype end) {
        return end - start == 1 ? IsCodePointInSet(t[start].unicode()) : IsInSet(t.sliced(start, end - start));
    };
    auto any = [&] {
        bool found = false;
        CGraphemes::ForEach(t, [&](qsizetype start, qsizetype end) { return !(found = inSet(start, end)); });
        return found;
    };
    auto all = [&] {
        bool every = true;
        CGraphemes::ForEach(t, [&](qsizetype start, qsizetype end) { return every = inSet(start, end); });
        return every;
    };
    // The text is one character, and that character is in the set.
    auto onlyOne = [&] { return length > 0 && CGraphemes::LengthOf(t, 1) == length && IsInSet(t); };
    auto first = [&] { return IsInSet(t.left(CGraphemes::LengthOf(t, 1))); };
    auto last = [&] { return IsInSet(t.sliced(CGraphemes::LastStart(t))); };
    const QString& op = m_strOperator;
    if (op == u"を含む")
        return any();
    if (op == u"を含まない")
        return !any();
    if (op == u"と等しい")
        return onlyOne();
    if (op == u"と異なる")
        return !onlyOne();
    if (op == u"で始まる")
        return length > 0 && first();
    if (op == u"で始まらない")
        return length == 0 || !first();
    if (op == u"で終わる")
        return length > 0 && last();
    if (op == u"で終わらない")
        return length == 0 || !last();
    if (op == u"のみで構成される")
        return length > 0 && all();
    return false;
}
