#include "platform/Graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>

#include <QtGlobal>
#include <vector>

namespace {
// Whether a grapheme break value lets its code point join a neighbour. Unicode's rules keep two
// code points together only where one of them is CR, a mark, a joiner, a prepended mark, a Hangul
// jamo or syllable, or a regional indicator (and the emoji classes older data used); Other,
// Control and LF break on both sides.
bool JoiningValue(uint32_t value)
{
    return value != U_GCB_OTHER && value != U_GCB_CONTROL && value != U_GCB_LF;
}

// One bit per code point: may it join a neighbour. Made once from ICU's own property data.
class CJoiningTable {
public:
    CJoiningTable() : m_bits((0x10FFFF >> 6) + 1, 0)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCPMap* map = u_getIntPropertyMap(UCHAR_GRAPHEME_CLUSTER_BREAK, &status);
        if (U_FAILURE(status))
            qFatal("ICU has no grapheme break data: %s", u_errorName(status));
        uint32_t value = 0;
        for (UChar32 start = 0, end; (end = ucpmap_getRange(map, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &value)) >= 0;
             start = end + 1) {
            if (JoiningValue(value))
                for (UChar32 c = start; c <= end; ++c)
                    m_bits[size_t(c) >> 6] |= uint64_t(1) << (c & 63);
        }
    }
    bool Joins(char32_t c) const { return (m_bits[c >> 6] >> (c & 63)) & 1; }

private:
    std::vector<uint64_t> m_bits;
};

const CJoiningTable& Joining()
{
    static const CJoiningTable table;
    return table;
}

// The code point at pos (a lone surrogate as itself); *next is where the following one starts.
char32_t CodePointAt(QStringView text, qsizetype pos, qsizetype* next)
{
    const char16_t first = text[pos].unicode();
    if (QChar::isHighSurrogate(first) && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) {
        *next = pos + 2;
        return QChar::surrogateToUcs4(first, text[pos + 1].unicode());
    }
    *next = pos + 1;
    return first;
}

UBreakIterator* OpenIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status))
        qFatal("ICU's character break iterator cannot be opened: %s", u_errorName(status));
    return iterator;
}

// Opening an iterator reads its rules: each thread opens one and reuses it for every walk.
struct CThreadIterator {
    UBreakIterator* iterator = nullptr;
    bool busy = false;
    ~CThreadIterator()
    {
        if (iterator != nullptr)
            ubrk_close(iterator);
    }
};
thread_local CThreadIterator t_iterator;
} // namespace

CGraphemes::CGraphemes(QStringView text) : m_text(text) {}

CGraphemes::~CGraphemes()
{
    if (m_iterator == nullptr)
        return;
    if (m_ownIterator)
        ubrk_close(m_iterator);
    else
        t_iterator.busy = false;
}

qsizetype CGraphemes::EndOfLoneCodePoint(QStringView text, qsizetype pos)
{
    const CJoiningTable& joining = Joining();
    qsizetype next = 0;
    if (joining.Joins(CodePointAt(text, pos, &next)))
        return -1;
    qsizetype after = 0;
    if (next < text.size() && joining.Joins(CodePointAt(text, next, &after)))
        return -1;
    return next;
}

qsizetype CGraphemes::Next()
{
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return -1;
    if (m_iterator == nullptr) {
        const qsizetype end = EndOfLoneCodePoint(m_text, m_pos);
        if (end >= 0)
            return m_pos = end;
        // A character starts here and no code point before can reach past it, so the rest of the
        // text parts as it does within the whole. (Values fit ICU's 32-bit lengths.)
        if (!t_iterator.busy) {
            if (t_iterator.iterator == nullptr)
                t_iterator.iterator = OpenIterator();
            t_iterator.busy = true;
            m_iterator = t_iterator.iterator;
        } else {
            m_iterator = OpenIterator();
            m_ownIterator = true;
        }
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(m_iterator, m_text.utf16() + m_pos, int32_t(size - m_pos), &status);
        if (U_FAILURE(status))
            qFatal("ICU's character break iterator refused a text: %s", u_errorName(status));
        m_offset = m_pos;
    }
    const int32_t end = ubrk_next(m_iterator);
    m_pos = end == UBRK_DONE ? size : m_offset + end;
    return m_pos;
}

qsizetype CGraphemes::Count(QStringView text)
{
    CGraphemes walk(text);
    qsizetype count = 0;
    while (walk.Next() >= 0)
        ++count;
    return count;
}

qsizetype CGraphemes::LengthOf(QStringView text, qsizetype n)
{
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
    // Where the last code point and the one before it cannot join, the last character is that one.
    const qsizetype size = text.size();
    const auto startOfCodePointBefore = [&](qsizetype end) {
        return end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate() ? end - 2 : end - 1;
    };
    if (size == 0)
        return 0;
    const qsizetype last = startOfCodePointBefore(size);
    if (last == 0)
        return 0;
    const qsizetype before = startOfCodePointBefore(last);
    if (EndOfLoneCodePoint(text, before) == last)
        return last;
    CGraphemes walk(text);
    qsizetype start = 0;
    for (qsizetype end; (end = walk.Next()) >= 0 && end < text.size();)
        start = end;
    return start;
}

char32_t CGraphemes::Base(QStringView character)
{
    if (character.isEmpty())
        return 0;
    qsizetype next = 0;
    return CodePointAt(character, 0, &next);
}
