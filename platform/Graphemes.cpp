#include "platform/Graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>

#include <QtGlobal>

#include <cstring>
#include <optional>

namespace {
// Whether a grapheme break value lets its code point join a neighbour. Unicode's rules keep two
// code points together only where one of them is CR, a mark, a joiner, a prepended mark, a Hangul
// jamo or syllable, or a regional indicator (and the emoji classes older data used); Other,
// Control and LF break on both sides.
bool JoiningValue(uint32_t value)
{
    return value != U_GCB_OTHER && value != U_GCB_CONTROL && value != U_GCB_LF;
}

bool BreaksAlways(int32_t value)
{
    return value == U_GCB_CONTROL || value == U_GCB_CR || value == U_GCB_LF;
}

// Where two code points' grapheme break values alone decide whether a character ends between
// them, whatever precedes: 1 it does, 0 it does not, -1 when the rules look further. CR LF stays
// together; a control or line end stands alone; a mark, joiner or spacing mark goes with what
// precedes it, and a prepended mark with what follows.
int PairRule(int32_t before, int32_t at)
{
    if (before == U_GCB_CR && at == U_GCB_LF)
        return 0;
    if (BreaksAlways(before) || BreaksAlways(at))
        return 1;
    if (at == U_GCB_EXTEND || at == U_GCB_ZWJ || at == U_GCB_SPACING_MARK || before == U_GCB_PREPEND)
        return 0;
    return -1;
}

UBreakIterator* OpenIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status))
        qFatal("ICU's character break iterator cannot be opened: %s", u_errorName(status));
    return iterator;
}

// Opening an iterator reads its rules: each thread opens two and reuses them for every walk (a
// search keeps two walks going, one for where matches start and one for where they end).
struct CThreadIterators {
    UBreakIterator* iterators[2] = {};
    bool busy[2] = {};
    ~CThreadIterators()
    {
        for (UBreakIterator* iterator : iterators)
            if (iterator != nullptr)
                ubrk_close(iterator);
    }
};
thread_local CThreadIterators t_iterators;

// One of the thread's iterators while no walk holds it; a walk inside two others opens its own.
UBreakIterator* TakeIterator(bool* own)
{
    for (int i = 0; i < 2; ++i) {
        if (t_iterators.busy[i])
            continue;
        if (t_iterators.iterators[i] == nullptr)
            t_iterators.iterators[i] = OpenIterator();
        t_iterators.busy[i] = true;
        *own = false;
        return t_iterators.iterators[i];
    }
    *own = true;
    return OpenIterator();
}

void GiveBack(UBreakIterator* iterator, bool own)
{
    if (own) {
        ubrk_close(iterator);
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (t_iterators.iterators[i] == iterator)
            t_iterators.busy[i] = false;
}

// Puts the iterator on a text. (Values fit ICU's 32-bit lengths.)
void SetText(UBreakIterator* iterator, QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, text.utf16(), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        qFatal("ICU's character break iterator refused a text: %s", u_errorName(status));
}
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
                if (!StartsOwnCharacter(char32_t(c)))
                    bits[size_t(c) >> 6] |= uint64_t(1) << (c & 63);
    }
    return bits;
}

CGraphemes::CGraphemes(QStringView text) : m_text(text) {}

CGraphemes::~CGraphemes()
{
    if (m_iterator != nullptr)
        GiveBack(m_iterator, m_ownIterator);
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
        // text parts as it does within the whole.
        m_iterator = TakeIterator(&m_ownIterator);
        SetText(m_iterator, m_text.sliced(m_pos));
        m_offset = m_clusterEnd = m_pos;
    }
    if (m_pos >= m_clusterEnd) {
        const int32_t end = ubrk_next(m_iterator);
        m_clusterEnd = end == UBRK_DONE ? size : m_offset + end;
    }
    // ICU joins ﾞ and ﾟ to the kana before them: they end the character there.
    qsizetype end = m_pos + 1;
    while (end < m_clusterEnd && !StartsOwnCharacter(m_text[end].unicode()))
        ++end;
    return m_pos = end;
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
    if (size == 0)
        return 0;
    const qsizetype last = StartBefore(text, size);
    if (last == 0)
        return 0;
    const uint64_t* const table = JoiningTable();
    qsizetype next = 0;
    if (!Joins(table, CodePointAt(text, last, &next)) && !Joins(table, CodePointAt(text, StartBefore(text, last), &next)))
        return last;
    const qsizetype from = SettledStart(text, last, 0);
    CGraphemes walk(text.sliced(from));
    qsizetype start = 0;
    for (qsizetype end; (end = walk.Next()) >= 0 && from + end < size;)
        start = end;
    return from + start;
}

qsizetype CGraphemes::SettledStart(QStringView text, qsizetype pos, qsizetype floor)
{
    const uint64_t* const table = JoiningTable();
    qsizetype next = 0;
    bool joins = pos < text.size() && Joins(table, CodePointAt(text, pos, &next));
    while (pos > floor) {
        const qsizetype before = StartBefore(text, pos);
        const bool beforeJoins = Joins(table, CodePointAt(text, before, &next));
        if (!joins && !beforeJoins)
            return pos;
        pos = before;
        joins = beforeJoins;
    }
    return pos;
}

int CGraphemes::BoundaryByNeighbours(QStringView text, qsizetype pos)
{
    if (text[pos].isLowSurrogate() && text[pos - 1].isHighSurrogate())
        return 0;
    if (StartsOwnCharacter(text[pos].unicode()))
        return 1;
    const uint64_t* const table = JoiningTable();
    qsizetype next = 0;
    const char32_t at = CodePointAt(text, pos, &next);
    const char32_t before = CodePointAt(text, StartBefore(text, pos), &next);
    if (!Joins(table, at) && !Joins(table, before))
        return 1;
    return PairRule(u_getIntPropertyValue(int32_t(before), UCHAR_GRAPHEME_CLUSTER_BREAK),
                    u_getIntPropertyValue(int32_t(at), UCHAR_GRAPHEME_CLUSTER_BREAK));
}

bool CGraphemes::IsBoundary(QStringView text, qsizetype pos)
{
    const qsizetype size = text.size();
    if (pos <= 0 || pos >= size)
        return true;
    if (const int decided = BoundaryByNeighbours(text, pos); decided >= 0)
        return decided == 1;
    // ICU backs up from pos by its own rules as far as they need, not to the text's start (but
    // through the whole of a run of regional indicators: a search asks a CCursor instead).
    bool own = false;
    UBreakIterator* iterator = TakeIterator(&own);
    SetText(iterator, text);
    const bool boundary = ubrk_isBoundary(iterator, int32_t(pos));
    GiveBack(iterator, own);
    return boundary;
}

class CGraphemes::CCursor {
public:
    explicit CCursor(QStringView text) : m_text(text) {}

    bool IsBoundary(qsizetype pos)
    {
        if (pos <= 0 || pos >= m_text.size())
            return true;
        if (const int decided = BoundaryByNeighbours(m_text, pos); decided >= 0)
            return decided == 1;
        if (m_walk && pos < m_start) // asked out of order
            return CGraphemes::IsBoundary(m_text, pos);
        if (!m_walk || pos > m_end) {
            // The walk goes on, or starts again nearer pos where a character starts whatever
            // precedes it; the look back stops where the walk is.
            const qsizetype settled = SettledStart(m_text, pos, m_walk ? m_end : 0);
            if (!m_walk || settled > m_end) {
                m_walk.reset();
                m_walk.emplace(m_text.sliced(settled));
                m_walkStart = m_start = m_end = settled;
            }
            while (m_end < pos) {
                m_start = m_end;
                m_end = m_walkStart + m_walk->Next();
            }
        }
        return pos == m_start || pos == m_end;
    }

private:
    QStringView m_text;
    std::optional<CGraphemes> m_walk; // over the text from m_walkStart
    qsizetype m_walkStart = 0;
    qsizetype m_start = 0, m_end = 0; // the character the walk is at
};

qsizetype CGraphemes::IndexOf(QStringView text, QStringView part, qsizetype from)
{
    // The starts of the matches come in increasing order, and so do their ends: a cursor for each
    // walks the text once, where asking ICU at each match would back up through a whole run of
    // flags every time.
    CCursor starts(text), ends(text);
    for (qsizetype found; (found = text.indexOf(part, from)) >= 0; from = found + 1)
        if (starts.IsBoundary(found) && ends.IsBoundary(found + part.size()))
            return found;
    return -1;
}

namespace {
// The compatibility ideographs: each a kanji of its own as the user sees and Shift-JIS writes it
// (神 U+FA19 is not 神 U+795E), although Unicode maps it onto its ordinary form.
bool IsCompatibilityIdeograph(char32_t c) { return (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F); }
} // namespace

const UNormalizer2* CGraphemes::Composer()
{
    static const UNormalizer2* const composer = [] {
        UErrorCode error = U_ZERO_ERROR;
        const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
        // Kept for the program's life: the filtered instance refers to it.
        USet* others = uset_openPattern(u"[^\\uF900-\\uFAFF\\U0002F800-\\U0002FA1F]", -1, &error);
        if (U_SUCCESS(error))
            uset_freeze(others);
        UNormalizer2* filtered = U_SUCCESS(error) ? unorm2_openFiltered(nfc, others, &error) : nullptr;
        if (U_FAILURE(error))
            qFatal("ICU has no composition data: %s", u_errorName(error));
        return filtered;
    }();
    return composer;
}

const uint64_t* CGraphemes::MakeComposedTable()
{
    static uint64_t bits[0x10000 >> 6];
    for (UChar32 c = 0; c < 0x10000; ++c) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (IsCompatibilityIdeograph(char32_t(c)))
            continue;
        if (surrogate || u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES || u_getCombiningClass(c) != 0)
            bits[size_t(c) >> 6] |= uint64_t(1) << (c & 63);
    }
    return bits;
}

QStringView CGraphemes::Composed(QStringView text, QString& buffer)
{
    // A text whose every unit is composed as it stands and combines with nothing (kana, kanji,
    // Latin letters) is composed as a whole.
    const qsizetype size = text.size();
    qsizetype plain = 0;
    while (plain < size && IsComposedUnit(text[plain].unicode()))
        ++plain;
    if (plain == size)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* const nfc = Composer();
    const char16_t* const units = text.utf16();
    int32_t span = unorm2_spanQuickCheckYes(nfc, units, int32_t(size), &status);
    if (U_FAILURE(status))
        span = 0;
    else if (span == size)
        return text;
    // The composed start as it is, the rest composed onto it.
    for (int32_t capacity = int32_t(size) + 16;;) {
        buffer.resize(capacity);
        UChar* const out = reinterpret_cast<UChar*>(buffer.data());
        std::memcpy(out, units, size_t(span) * sizeof(UChar));
        status = U_ZERO_ERROR;
        const int32_t length = unorm2_normalizeSecondAndAppend(nfc, out, span, capacity,
                                                               units + span, int32_t(size - span), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && length > capacity) {
            capacity = length;
            continue;
        }
        if (U_FAILURE(status))
            qFatal("ICU could not compose a text: %s", u_errorName(status));
        buffer.resize(length);
        return buffer;
    }
}

namespace {
bool IsExtender(char32_t c)
{
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
    case U_GCB_E_MODIFIER:
        return true;
    default:
        return false;
    }
}
} // namespace

bool CGraphemes::IsExtenderAt(QStringView text, qsizetype pos)
{
    qsizetype next = 0;
    return pos >= 0 && pos < text.size() && IsExtender(CodePointAt(text, pos, &next));
}

bool CGraphemes::IsExtenderBefore(QStringView text, qsizetype end)
{
    qsizetype next = 0;
    if (end <= 0 || end > text.size())
        return false;
    const QStringView before = text.first(end); // a pair that end splits is no code point before it
    return IsExtender(CodePointAt(before, StartBefore(before, end), &next));
}

void CGraphemes::CharacterAt(QStringView text, qsizetype pos, qsizetype* start, qsizetype* end, qsizetype from)
{
    const qsizetype settled = SettledStart(text, pos, from);
    *start = *end = settled;
    ForEach(text.sliced(settled), [&](qsizetype first, qsizetype stop) {
        *start = settled + first;
        *end = settled + stop;
        return *end <= pos;
    });
}
