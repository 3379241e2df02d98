#include "platform/ComposedText.h"

#include "platform/Graphemes.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdlib>

namespace {
// A stretch both texts share: a[a, a + length) equals b[b, b + length).
struct CRun {
    qsizetype a, b, length;
};

// Adds a run, joined to the one before where it goes on from it.
void Add(std::vector<CRun>& runs, CRun run)
{
    if (!runs.empty()) {
        CRun& last = runs.back();
        if (last.a + last.length == run.a && last.b + last.length == run.b) {
            last.length += run.length;
            return;
        }
    }
    runs.push_back(run);
}

// At a change, how many units the walk passes over at most, on both sides together, to find a unit
// both texts share again.
constexpr qsizetype kReach = 16;

// How many units a and b share from a[x] and b[y] on, up to kReach.
qsizetype RunAt(QStringView a, qsizetype x, QStringView b, qsizetype y)
{
    qsizetype run = 0;
    while (run < kReach && x + run < a.size() && y + run < b.size() && a[x + run] == b[y + run])
        ++run;
    return run;
}

// The stretches a and b share, in order. Both are walked once, together: where they differ, the walk
// goes on at the nearest units that are equal again (fewest passed over; of those, the ones from
// which the texts agree longest, then the ones passed over most evenly on both sides, so that a
// conversion character by character is compared place by place), or at the end of both; where none
// lies within reach, what is left of both is compared place by place when it is of one length, and
// taken as changed otherwise. Each unit is looked at once, and a change costs at most kReach cubed
// looks.
void SharedRuns(QStringView a, QStringView b, std::vector<CRun>& runs)
{
    const qsizetype n = a.size(), m = b.size();
    qsizetype i = 0, j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            const qsizetype from = i;
            while (i < n && j < m && a[i] == b[j])
                ++i, ++j;
            Add(runs, {from, j - (i - from), i - from});
            continue;
        }
        qsizetype skipA = -1, skipB = -1, longest = 0;
        for (qsizetype d = 1; d <= kReach && skipA < 0; ++d)
            for (qsizetype da = 0; da <= d; ++da) {
                const qsizetype db = d - da;
                const qsizetype x = i + da, y = j + db;
                const qsizetype run = x == n && y == m ? kReach : RunAt(a, x, b, y);
                if (run > 0 && (skipA < 0 || run > longest || (run == longest && std::abs(da - db) < std::abs(skipA - skipB)))) {
                    skipA = da, skipB = db;
                    longest = run;
                }
            }
        if (skipA < 0)
            break;
        i += skipA;
        j += skipB;
    }
    if (n - i == m - j)
        for (; i < n; ++i, ++j)
            if (a[i] == b[j])
                Add(runs, {i, j, 1});
}

// The code point at pos and where the next starts (a lone surrogate as itself).
char32_t CodePointAt(QStringView text, qsizetype pos, qsizetype* next)
{
    const QChar first = text[pos];
    if (first.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) {
        *next = pos + 2;
        return QChar::surrogateToUcs4(first, text[pos + 1]);
    }
    *next = pos + 1;
    return first.unicode();
}

// What composition does to a part of a text, for the units of the basic plane, made once from ICU's
// data: whether composition starts afresh at the unit; whether it is a base without a decomposition
// that starts a part; whether it is a mark without a decomposition that joins the part before it. A
// part of such a base and one such mark composes as the pair does (が of か and U+3099), or stays.
struct CUnitKinds {
    uint64_t starts[1024] = {}, base[1024] = {}, mark[1024] = {};
    static bool Has(const uint64_t* bits, char16_t unit) { return (bits[unit >> 6] >> (unit & 63)) & 1; }
};

const CUnitKinds& UnitKinds()
{
    static const CUnitKinds kinds = [] {
        CUnitKinds made;
        const UNormalizer2* const composer = CGraphemes::Composer();
        for (UChar32 c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            UChar mapping[8];
            UErrorCode status = U_ZERO_ERROR;
            const bool decomposes = unorm2_getRawDecomposition(composer, c, mapping, 8, &status) >= 0;
            const bool starts = unorm2_hasBoundaryBefore(composer, c);
            const uint64_t bit = uint64_t(1) << (c & 63);
            if (starts)
                made.starts[c >> 6] |= bit;
            if (starts && !decomposes && u_getCombiningClass(c) == 0)
                made.base[c >> 6] |= bit;
            if (!starts && !decomposes && u_getCombiningClass(c) != 0)
                made.mark[c >> 6] |= bit;
        }
        return made;
    }();
    return kinds;
}
} // namespace

bool CComposedText::StandsFrom(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (CGraphemes::IsComposedUnit(unit))
            continue;
        if (!QChar::isHighSurrogate(unit) || i + 1 == size || !text[i + 1].isLowSurrogate())
            return false;
        const UChar32 c = UChar32(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
        if (u_getCombiningClass(c) != 0 || u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES)
            return false;
        ++i;
    }
    return true;
}

CComposedText::CComposedText(QStringView text) : m_text(text), m_composed(text)
{
    // Most texts are composed unit by unit; only from the unit before the first that may compose
    // (the start of its part) is the text parted.
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && CGraphemes::IsComposedUnit(text[first].unicode()))
        ++first;
    if (first == size || IsAsItStands(text, first))
        return;
    // The text parted where composition starts afresh, each part composed alone: the parts
    // composed together are the composed text, and each knows where it was read. A part of one
    // unit composed as it stands is itself; composition starts afresh at every such unit.
    const CUnitKinds& kinds = UnitKinds();
    const UNormalizer2* const composer = CGraphemes::Composer();
    const auto startsPart = [&](qsizetype at) {
        const char16_t unit = text[at].unicode();
        if (!QChar::isSurrogate(unit))
            return CUnitKinds::Has(kinds.starts, unit);
        qsizetype next = 0;
        return bool(unorm2_hasBoundaryBefore(composer, UChar32(CodePointAt(text, at, &next))));
    };
    // Every change holds a unit that is not composed as it stands: so many changes at most.
    m_changes.reserve(size_t(std::count_if(text.begin() + first, text.end(),
                                           [](QChar c) { return !CGraphemes::IsComposedUnit(c.unicode()); })));
    // Composition makes a text no longer but where a code point comes apart (U+0344): the buffer
    // grows only then.
    QString composed(size, Qt::Uninitialized);
    qsizetype used = 0;
    QString front;
    const auto add = [&](qsizetype start, QStringView read, QStringView made) {
        if ((made.data() != read.data() || made.size() != read.size()) && made != read) {
            // Marks that composition left as they were at the end of a part stay places of their
            // own, so that a row for such a mark finds it (the second U+3099 of カ with two).
            qsizetype same = 0;
            while (same + 1 < read.size() && same + 1 < made.size() && read[read.size() - 1 - same] == made[made.size() - 1 - same])
                ++same;
            while (same > 0 && (read[read.size() - same].isLowSurrogate()
                                || CGraphemes::Composed(read.chopped(same), front) != made.chopped(same)))
                --same;
            m_changes.push_back({used, start, qint32(made.size() - same), qint32(read.size() - same)});
        }
        if (used + made.size() > composed.size())
            composed.resize(std::max(used + made.size(), composed.size() + composed.size() / 2 + 8));
        std::copy_n(made.data(), made.size(), composed.data() + used);
        used += made.size();
    };
    qsizetype start = first > 0 ? first - 1 : 0;
    if (start > 0)
        add(0, text.first(start), text.first(start));
    QString piece;
    while (start < size) {
        // Units composed as they stand, each followed by another: parts of one unit each.
        qsizetype end = start;
        while (end + 1 < size && CGraphemes::IsComposedUnit(text[end].unicode()) && CGraphemes::IsComposedUnit(text[end + 1].unicode()))
            ++end;
        if (end + 1 == size && CGraphemes::IsComposedUnit(text[end].unicode()))
            end = size;
        if (end > start) {
            add(start, text.sliced(start, end - start), text.sliced(start, end - start));
            start = end;
            continue;
        }
        CodePointAt(text, start, &end);
        while (end < size && !startsPart(end))
            CodePointAt(text, end, &end);
        const QStringView read = text.sliced(start, end - start);
        if (read.size() == 2 && CUnitKinds::Has(kinds.base, read[0].unicode()) && CUnitKinds::Has(kinds.mark, read[1].unicode())) {
            const UChar32 pair = unorm2_composePair(composer, read[0].unicode(), read[1].unicode());
            const QChar made{char16_t(pair)};
            if (pair < 0)
                add(start, read, read);
            else if (!QChar::requiresSurrogates(char32_t(pair)))
                add(start, read, QStringView(&made, 1));
            else
                add(start, read, CGraphemes::Composed(read, piece));
        } else {
            add(start, read, CGraphemes::Composed(read, piece));
        }
        start = end;
    }
    if (m_changes.empty())
        return;
    composed.resize(used);
    m_buffer = std::move(composed);
    m_composed = m_buffer;
}

qsizetype CComposedText::ReadAt(qsizetype pos) const
{
    if (IsAsRead())
        return pos;
    if (pos >= m_composed.size())
        return m_text.size();
    // The last change that starts at or before pos. A lookup walks the text forward: the change
    // found last, or the next, most often.
    const auto last = [&](size_t i) {
        return m_changes[i].composed <= pos && (i + 1 == m_changes.size() || pos < m_changes[i + 1].composed);
    };
    size_t at = m_hint;
    if (!last(at) && !(at + 1 < m_changes.size() && last(++at))) {
        const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), pos,
                                            [](qsizetype p, const CChange& change) { return p < change.composed; });
        if (after == m_changes.begin())
            return pos; // before the first change
        at = size_t(after - m_changes.begin() - 1);
    }
    m_hint = at;
    const CChange& change = m_changes[at];
    if (pos < change.ComposedEnd())
        return pos == change.composed ? change.read : -1;
    return change.ReadEnd() + (pos - change.ComposedEnd());
}

QString CComposedText::Restored(QStringView result) const
{
    if (IsAsRead())
        return result.toString();
    // What both ends keep is found at once; the walk looks only at what lies between.
    const qsizetype size = m_composed.size();
    const qsizetype shorter = std::min(size, result.size());
    qsizetype head = 0, tail = 0;
    while (head < shorter && m_composed[head] == result[head])
        ++head;
    while (tail < shorter - head && m_composed[size - 1 - tail] == result[result.size() - 1 - tail])
        ++tail;
    std::vector<CRun> middle, runs;
    SharedRuns(m_composed.sliced(head, size - head - tail), result.sliced(head, result.size() - head - tail), middle);
    runs.reserve(middle.size() + 2);
    Add(runs, {0, 0, head});
    for (const CRun& shared : middle)
        Add(runs, {shared.a + head, shared.b + head, shared.length});
    Add(runs, {size - tail, result.size() - tail, tail});

    // Each part composition changed goes back as read where the result kept it whole: inside one
    // shared stretch, and as whole characters of the result.
    QString restored;
    restored.reserve(result.size() + 16);
    qsizetype taken = 0; // of the result
    size_t run = 0;
    for (const CChange& change : m_changes) {
        while (run < runs.size() && runs[run].a + runs[run].length < change.ComposedEnd())
            ++run;
        if (run == runs.size())
            break;
        const CRun& shared = runs[run];
        if (shared.a > change.composed)
            continue;
        const qsizetype at = shared.b + (change.composed - shared.a), to = at + change.composedLength;
        if (at < taken || to > shared.b + shared.length)
            continue;
        restored += result.sliced(taken, at - taken);
        restored += m_text.sliced(change.read, change.readLength);
        taken = to;
    }
    restored += result.sliced(taken);
    return restored;
}
