#include "platform/ComposedText.h"

#include "platform/Graphemes.h"

#include <unicode/unorm2.h>

#include <algorithm>

namespace {
// A stretch both texts share: a[a, a + length) equals b[b, b + length).
struct CRun {
    qsizetype a, b, length;
};

// The stretches a and b share along a shortest edit between them (Myers' walk), in order; false
// when that takes more than `maxEdits` insertions and deletions.
bool SharedRuns(QStringView a, QStringView b, int maxEdits, std::vector<CRun>& runs)
{
    const qsizetype n = a.size(), m = b.size();
    // The furthest x on each diagonal k = x - y before each round d, kept for the walk back.
    std::vector<std::vector<qsizetype>> rounds;
    std::vector<qsizetype> v(size_t(2 * (maxEdits + 1) + 1), 0);
    const qsizetype middle = maxEdits + 1;
    qsizetype end = -1;
    for (qsizetype d = 0; d <= maxEdits && end < 0; ++d) {
        rounds.emplace_back(v.begin() + (middle - d - 1), v.begin() + (middle + d + 2));
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = k == -d || (k != d && v[size_t(middle + k - 1)] < v[size_t(middle + k + 1)]) ? v[size_t(middle + k + 1)]
                                                                                                        : v[size_t(middle + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            v[size_t(middle + k)] = x;
            if (x >= n && y >= m) {
                end = d;
                break;
            }
        }
    }
    if (end < 0)
        return false;
    std::vector<CRun> reversed;
    qsizetype x = n, y = m;
    for (qsizetype d = end; d >= 0; --d) {
        const std::vector<qsizetype>& before = rounds[size_t(d)];
        const auto at = [&](qsizetype k) { return before[size_t(k + d + 1)]; };
        const qsizetype k = x - y;
        const qsizetype previous = k == -d || (k != d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1;
        const qsizetype px = d > 0 ? at(previous) : 0, py = d > 0 ? px - previous : 0;
        // The snake after the edit of this round (the whole walk's start for round 0).
        const qsizetype sx = d > 0 ? (previous == k + 1 ? px : px + 1) : 0;
        if (x > sx)
            reversed.push_back({sx, sx - k, x - sx});
        x = px, y = py;
    }
    runs.assign(reversed.rbegin(), reversed.rend());
    return true;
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
    // A conversion that rewrote more than this is given as it is, but for what it kept at both ends.
    constexpr int kMaxEdits = 256;
    std::vector<CRun> runs;
    if (!SharedRuns(m_composed, result, kMaxEdits, runs)) {
        qsizetype head = 0, tail = 0;
        const qsizetype shorter = std::min(m_composed.size(), result.size());
        while (head < shorter && m_composed[head] == result[head])
            ++head;
        while (tail < shorter - head && m_composed[m_composed.size() - 1 - tail] == result[result.size() - 1 - tail])
            ++tail;
        runs = {{0, 0, head}, {m_composed.size() - tail, result.size() - tail, tail}};
    }
    QString restored;
    restored.reserve(result.size() + 16);
    qsizetype taken = 0; // of the result
    for (const CRun& run : runs) {
        restored += result.sliced(taken, run.b - taken);
        // The run as read between the first and the last of its places that were read as such.
        qsizetype from = run.a, to = run.a + run.length;
        while (from < to && ReadAt(from) < 0)
            ++from;
        while (to > from && ReadAt(to) < 0)
            --to;
        if (from < to) {
            restored += result.sliced(run.b, from - run.a);
            restored += Read(from, to);
            restored += result.sliced(run.b + (to - run.a), run.a + run.length - to);
        } else {
            restored += result.sliced(run.b, run.length);
        }
        taken = run.b + run.length;
    }
    restored += result.sliced(taken);
    return restored;
}
