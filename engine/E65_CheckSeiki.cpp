#include "engine/E65_CheckSeiki.h"

#include <algorithm>

namespace {
constexpr char16_t kMinus = u'-';
constexpr char16_t kEscape = u'\\';

// The character at `pos`, and `pos` moved past it (two units for a surrogate pair).
char32_t NextChar(QStringView text, qsizetype& pos)
{
    const QChar first = text[pos++];
    if (first.isHighSurrogate() && pos < text.size() && text[pos].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[pos++]);
    return first.unicode();
}

// The character that ends just before `end`.
char32_t PreviousChar(QStringView text, qsizetype end)
{
    const QChar last = text[end - 1];
    if (last.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[end - 2], last);
    return last.unicode();
}
} // namespace

CE65_CheckSeiki::CE65_CheckSeiki(const QString& relationalOperator, const QString& text, const QString& seiki)
    : m_strOperator(relationalOperator), m_strText(text), m_strSeiki(seiki)
{
}

CE65_CheckSeiki::CE65_CheckSeiki(const QString& seiki) : m_strSeiki(seiki) {}

CE65_CheckSeiki::~CE65_CheckSeiki() = default;

bool CE65_CheckSeiki::ReadChar(qsizetype& pos, char32_t& c) const
{
    const char16_t first = m_strSeiki.at(pos).unicode();
    if (first == kMinus)
        return false;
    if (first != kEscape) {
        c = NextChar(m_strSeiki, pos);
        return true;
    }
    if (pos + 1 >= m_strSeiki.size())
        return false;
    const char16_t escaped = m_strSeiki.at(pos + 1).unicode();
    if (escaped != kMinus && escaped != kEscape)
        return false;
    c = escaped;
    pos += 2;
    return true;
}

int CE65_CheckSeiki::CheckFormat()
{
    const qsizetype length = m_strSeiki.size();
    qsizetype pos = 0;
    while (pos < length) {
        char32_t start = 0;
        if (!ReadChar(pos, start))
            return 1;
        if (pos >= length || m_strSeiki.at(pos).unicode() != kMinus) {
            m_aSingle.push_back(start);
            continue;
        }
        ++pos; // the range's "-"
        char32_t end = 0;
        if (pos >= length || !ReadChar(pos, end))
            return 1;
        m_aRangeStart.push_back(start);
        m_aRangeEnd.push_back(end);
    }
    return 0;
}

bool CE65_CheckSeiki::IsInSet(char32_t c) const
{
    if (std::find(m_aSingle.begin(), m_aSingle.end(), c) != m_aSingle.end())
        return true;
    for (size_t i = 0; i < m_aRangeStart.size(); ++i) {
        const char32_t low = std::min(m_aRangeStart[i], m_aRangeEnd[i]);
        const char32_t high = std::max(m_aRangeStart[i], m_aRangeEnd[i]);
        if (low <= c && c <= high)
            return true;
    }
    return false;
}

bool CE65_CheckSeiki::CheckString()
{
    CheckFormat(); // a malformed set is used as far as it was parsed
    return Matches(m_strText);
}

bool CE65_CheckSeiki::Matches(QStringView t) const
{
    const qsizetype length = t.size(); // in units: 0 exactly when there is no character
    // Scans stop as soon as the result is known.
    auto any = [&] {
        for (qsizetype pos = 0; pos < length;)
            if (IsInSet(NextChar(t, pos)))
                return true;
        return false;
    };
    auto all = [&] {
        for (qsizetype pos = 0; pos < length;)
            if (!IsInSet(NextChar(t, pos)))
                return false;
        return true;
    };
    // The text is one character, and that character is in the set.
    auto onlyOne = [&] {
        if (length == 0)
            return false;
        qsizetype pos = 0;
        const char32_t c = NextChar(t, pos);
        return pos == length && IsInSet(c);
    };
    auto first = [&] {
        qsizetype pos = 0;
        return IsInSet(NextChar(t, pos));
    };
    auto last = [&] { return IsInSet(PreviousChar(t, length)); };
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
