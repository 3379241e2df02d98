#include "engine/E65_CheckSeiki.h"

#include <algorithm>

namespace {
constexpr char16_t kMinus = u'-';
constexpr char16_t kEscape = u'\\';
} // namespace

CE65_CheckSeiki::CE65_CheckSeiki(const QString& relationalOperator, const QString& text, const QString& seiki)
    : m_strOperator(relationalOperator), m_strText(text), m_strSeiki(seiki)
{
}

CE65_CheckSeiki::CE65_CheckSeiki(const QString& seiki) : m_strSeiki(seiki) {}

CE65_CheckSeiki::~CE65_CheckSeiki() = default;

bool CE65_CheckSeiki::ReadChar(qsizetype& pos, char16_t& c) const
{
    const char16_t first = m_strSeiki.at(pos).unicode();
    if (first == kMinus)
        return false;
    if (first != kEscape) {
        c = first;
        ++pos;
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
        char16_t start = 0;
        if (!ReadChar(pos, start))
            return 1;
        if (pos >= length || m_strSeiki.at(pos).unicode() != kMinus) {
            m_aSingle.push_back(start);
            continue;
        }
        ++pos; // the range's "-"
        char16_t end = 0;
        if (pos >= length || !ReadChar(pos, end))
            return 1;
        m_aRangeStart.push_back(start);
        m_aRangeEnd.push_back(end);
    }
    return 0;
}

bool CE65_CheckSeiki::IsInSet(char16_t c) const
{
    if (std::find(m_aSingle.begin(), m_aSingle.end(), c) != m_aSingle.end())
        return true;
    for (size_t i = 0; i < m_aRangeStart.size(); ++i) {
        const char16_t low = std::min(m_aRangeStart[i], m_aRangeEnd[i]);
        const char16_t high = std::max(m_aRangeStart[i], m_aRangeEnd[i]);
        if (low <= c && c <= high)
            return true;
    }
    return false;
}

bool CE65_CheckSeiki::CheckString()
{
    CheckFormat(); // a malformed set is used as far as it was parsed
    const QString& t = m_strText;
    const qsizetype length = t.size();
    auto in = [&](qsizetype i) { return IsInSet(t.at(i).unicode()); };
    auto any = [&] {
        for (qsizetype i = 0; i < length; ++i)
            if (in(i))
                return true;
        return false;
    };
    auto all = [&] {
        for (qsizetype i = 0; i < length; ++i)
            if (!in(i))
                return false;
        return true;
    };
    const QString& op = m_strOperator;
    if (op == u"を含む")
        return any();
    if (op == u"を含まない")
        return !any();
    if (op == u"と等しい")
        return length == 1 && in(0);
    if (op == u"と異なる")
        return length != 1 || !in(0);
    if (op == u"で始まる")
        return length > 0 && in(0);
    if (op == u"で始まらない")
        return length == 0 || !in(0);
    if (op == u"で終わる")
        return length > 0 && in(length - 1);
    if (op == u"で終わらない")
        return length == 0 || !in(length - 1);
    if (op == u"のみで構成される")
        return length > 0 && all();
    return false;
}
