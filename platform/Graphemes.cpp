#include "platform/Graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>

#include <QtGlobal>

namespace {
// Whether a grapheme break value lets its code point join a neighbour. Unicode's rules keep two
// code points together only where one of them is CR, a mark, a joiner, a prepended mark, a Hangul
// jamo or syllable, or a regional indicator (and the emoji classes older data used); Other,
// Control and LF break on both sides.
bool JoiningValue(uint32_t value)
{
    return value != U_GCB_OTHER && value != U_GCB_CONTROL && value != U_GCB_LF;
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

const uint64_t* CGraphemes::MakeJoiningTable()
{
    static uint64_t bits[(0x10FFFF >> 6) + 1];
    UErrorCode status = U_ZERO_ERROR;
    const UCPMap* map = u_getIntPropertyMap(UCHAR_GRAPHEME_CLUSTER_BREAK, &status);
    if (U_FAILURE(status))
        qFatal("ICU has no grapheme break data: %s", u_errorName(status));
    uint32_t value = 0;
    for (UChar32 start = 0, end; (end = ucpmap_getRange(map, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &value)) >= 0;
         start = end + 1) {
        if (JoiningValue(value))
            for (UChar32 c = start; c <= end; ++c)
                bits[size_t(c) >> 6] |= uint64_t(1) << (c & 63);
    }
    return bits;
}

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

qsizetype CGraphemes::PlainEnd(QStringView text, qsizetype pos)
{
    constexpr qsizetype kLook = 256; // so that the first character of a long text costs no scan of all of it
    const uint64_t* const table = JoiningTable();
    const qsizetype size = text.size();
    const qsizetype limit = qMin(size, pos + kLook);
    qsizetype previous = pos; // the code point before p, which a joining code point at p may join
    for (qsizetype p = pos, next = 0; p < size; previous = p, p = next) {
        if (Joins(table, CodePointAt(text, p, &next)))
            return previous;
        if (p >= limit)
            return p;
    }
    return size;
}

qsizetype CGraphemes::Next()
{
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return -1;
    if (m_iterator == nullptr) {
        if (m_pos >= m_plainEnd)
            m_plainEnd = PlainEnd(m_text, m_pos);
        if (m_pos < m_plainEnd) {
            const bool pair = m_text[m_pos].isHighSurrogate() && m_pos + 1 < size && m_text[m_pos + 1].isLowSurrogate();
            return m_pos += pair ? 2 : 1;
        }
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
    qsizetype count = 0;
    ForEach(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

qsizetype CGraphemes::LengthOf(QStringView text, qsizetype n)
{
    qsizetype length = 0, counted = 0;
    if (n > 0)
        ForEach(text, [&](qsizetype, qsizetype end) {
            length = end;
            return ++counted < n;
        });
    return length;
}

qsizetype CGraphemes::LastStart(QStringView text)
{
    // Where neither the last code point nor the one before it can join, the last character is that
    // code point alone.
    const qsizetype size = text.size();
    const auto startBefore = [&](qsizetype end) {
        return end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate() ? end - 2 : end - 1;
    };
    if (size == 0)
        return 0;
    const qsizetype last = startBefore(size);
    if (last == 0)
        return 0;
    const uint64_t* const table = JoiningTable();
    qsizetype next = 0;
    if (!Joins(table, CodePointAt(text, last, &next)) && !Joins(table, CodePointAt(text, startBefore(last), &next)))
        return last;
    CGraphemes walk(text);
    qsizetype start = 0;
    for (qsizetype end; (end = walk.Next()) >= 0 && end < size;)
        start = end;
    return start;
}
