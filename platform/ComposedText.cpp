#include "platform/ComposedText.h"

#include "platform/Graphemes.h"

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

// The stretches a and b share, in order, found in one walk of both: where they differ, the walk goes
// on at the nearest units that are equal again (fewest passed over, evenly on both sides first), or
// at the end of both. Where none lies within reach, what is left of both is compared place by place
// when it is of one length (a conversion that replaced character by character), and taken as
// changed otherwise. Each unit is looked at once, and a change costs at most kReach squared looks.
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
        qsizetype skipA = -1, skipB = -1;
        for (qsizetype d = 1; d <= kReach && skipA < 0; ++d)
            for (qsizetype da = 0; da <= d; ++da) {
                const qsizetype db = d - da;
                const qsizetype x = i + da, y = j + db;
                const bool equal = (x == n && y == m) || (x < n && y < m && a[x] == b[y]);
                if (equal && (skipA < 0 || std::abs(da - db) < std::abs(skipA - skipB)))
                    skipA = da, skipB = db;
            }
        if (skipA < 0) {
            if (n - i == m - j)
                for (; i < n; ++i, ++j)
                    if (a[i] == b[j])
                        Add(runs, {i, j, 1});
            return;
        }
        i += skipA;
        j += skipB;
    }
}
} // namespace

CComposedText::CComposedText(QStringView text) : m_text(text)
{
    m_composed = CGraphemes::Composed(text, m_buffer);
    if (m_composed.utf16() == text.utf16())
        return;
    // The text parted where composition starts afresh, each part composed alone: the parts
    // composed together are the composed text, and each knows where it was read.
    const UNormalizer2* const composer = CGraphemes::Composer();
    QString composed, piece;
    composed.reserve(m_composed.size());
    qsizetype start = 0;
    const auto add = [&](qsizetype end) {
        const QStringView read = text.sliced(start, end - start);
        const QStringView made = CGraphemes::Composed(read, piece);
        const bool same = made == read;
        if (!same || m_pieces.empty() || !m_pieces.back().same)
            m_pieces.push_back({composed.size(), start, same});
        composed += made;
        start = end;
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        char32_t c = text[i++].unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
        if (at > start && unorm2_hasBoundaryBefore(composer, UChar32(c)))
            add(at);
    }
    add(text.size());
    m_buffer = std::move(composed);
    m_composed = m_buffer;
}

qsizetype CComposedText::ReadAt(qsizetype pos) const
{
    if (IsAsRead())
        return pos;
    if (pos >= m_composed.size())
        return m_text.size();
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), pos,
                                        [](qsizetype p, const CPiece& piece) { return p < piece.composed; });
    const CPiece& piece = *(after - 1);
    if (pos == piece.composed || piece.same)
        return piece.read + (pos - piece.composed);
    return -1;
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

    // Each stretch composition changed goes back as read where the result kept it whole: inside one
    // shared stretch, and as whole characters of the result.
    QString restored;
    restored.reserve(result.size() + 16);
    qsizetype taken = 0; // of the result
    size_t run = 0;
    for (size_t p = 0; p < m_pieces.size(); ++p) {
        const CPiece& piece = m_pieces[p];
        if (piece.same)
            continue;
        const qsizetype end = p + 1 < m_pieces.size() ? m_pieces[p + 1].composed : size;
        while (run < runs.size() && runs[run].a + runs[run].length < end)
            ++run;
        if (run == runs.size())
            break;
        const CRun& shared = runs[run];
        if (shared.a > piece.composed)
            continue;
        const qsizetype at = shared.b + (piece.composed - shared.a), to = at + (end - piece.composed);
        if (at < taken || !CGraphemes::IsBoundary(result, at) || !CGraphemes::IsBoundary(result, to))
            continue;
        const qsizetype readEnd = p + 1 < m_pieces.size() ? m_pieces[p + 1].read : m_text.size();
        restored += result.sliced(taken, at - taken);
        restored += m_text.sliced(piece.read, readEnd - piece.read);
        taken = to;
    }
    restored += result.sliced(taken);
    return restored;
}
