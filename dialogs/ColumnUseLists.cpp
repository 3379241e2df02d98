/*
 * Keeps the two column lists consistent while columns are taken, returned and reordered, working
 * on positions and pointers only. Each operation changes the lists first and returns positions
 * that fit the changed lists. In a use list the left side shrinks on a take and is rebuilt from
 * m_aAll on a return; in a typesetting list only the right side changes.
 */
#include "dialogs/ColumnUseLists.h"

#include "model/M010201_Order.h"

#include <algorithm>

CColumnUseLists::CColumnUseLists(Kind kind, List all, List left, List right)
    : m_eKind(kind), m_aAll(std::move(all)), m_aLeft(std::move(left)), m_aRight(std::move(right))
{
}

CColumnUseLists::Selection CColumnUseLists::Take(const QList<int>& leftSelected, const QList<int>& rightSelected)
{
    QList<int> from = leftSelected;
    std::sort(from.begin(), from.end());
    from.removeIf([this](int p) { return p < 0 || p >= m_aLeft.size(); });
    List moved;
    for (int p : from)
        moved.append(m_aLeft[p]);

    Selection out;
    int at = int(m_aRight.size());
    // With 5 chosen columns and rows 1 and 3 selected, at becomes 4, so new ones land from 4 on;
    // min keeps the position within the list.
    if (!rightSelected.isEmpty())
        at = std::min(*std::max_element(rightSelected.begin(), rightSelected.end()) + 1, at);
    for (qsizetype i = 0; i < moved.size(); ++i) {
        m_aRight.insert(at + i, moved[i]);
        out.right.append(int(at + i));
    }
    if (m_eKind == kUse) {
        // Removing from the highest position down keeps the lower ones valid.
        for (auto p = from.rbegin(); p != from.rend(); ++p)
            m_aLeft.removeAt(*p);
    } else {
        out.left = from;
    }
    if (!out.right.isEmpty())
        out.scrollTo = out.right.last();
    return out;
}

CColumnUseLists::Selection CColumnUseLists::TakeAll(const QList<int>& leftSelected, const QList<int>& rightSelected)
{
    QList<int> every;
    for (int i = 0; i < m_aLeft.size(); ++i)
        every.append(i);
    Selection out = Take(every, rightSelected);
    // Take gave back every position as the left selection, so the caller's own replaces it.
    if (m_eKind == kTypesetting)
        out.left = leftSelected;
    return out;
}

CColumnUseLists::Selection CColumnUseLists::Return(const QList<int>& rightSelected)
{
    QList<int> from = rightSelected;
    std::sort(from.begin(), from.end());
    from.removeIf([this](int p) { return p < 0 || p >= m_aRight.size(); });
    List removed;
    for (auto p = from.rbegin(); p != from.rend(); ++p) {
        removed.prepend(m_aRight[*p]);
        m_aRight.removeAt(*p);
    }
    if (m_eKind == kUse)
        RebuildLeft();
    Selection out;
    // Matching is by pointer, so returning one of several copies still selects its left column.
    for (qsizetype i = 0; i < m_aLeft.size(); ++i)
        if (removed.contains(m_aLeft[i]))
            out.left.append(int(i));
    return out;
}

QList<int> CColumnUseLists::ReturnAll(const QList<int>& leftSelected)
{
    m_aRight.clear();
    if (m_eKind == kTypesetting)
        return leftSelected;
    RebuildLeft();
    return {};
}

// Returned columns go back to their own place; a column without a name is never offered again.
void CColumnUseLists::RebuildLeft()
{
    // m_aRight must be updated before this runs, because membership there decides what stays off
    // the left.
    m_aLeft.clear();
    for (CM010201_Order* o : m_aAll)
        if (!o->GetName().isEmpty() && !m_aRight.contains(o))
            m_aLeft.append(o);
}

bool CColumnUseLists::CanMove(const QList<int>& selected, int count, int step)
{
    if (selected.isEmpty())
        return false;
    QList<int> sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    // Only a run without gaps may move: 2, 3, 4 gives 4 - 2 + 1 = 3, equal to the size, while 1, 3
    // gives 3 against 2.
    if (sorted.last() - sorted.first() + 1 != sorted.size())
        return false;
    return step < 0 ? sorted.first() > 0 : sorted.last() < count - 1;
}

QList<int> CColumnUseLists::Move(const QList<int>& selected, int step)
{
    if (!CanMove(selected, int(m_aRight.size()), step))
        return selected;
    QList<int> sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    // Moving down starts at the last row: for 1, 2 the swaps 2-3 then 1-2 shift both, whereas
    // ascending order would carry row 1's column to 3.
    if (step > 0)
        std::reverse(sorted.begin(), sorted.end());
    QList<int> out;
    for (int p : sorted) {
        m_aRight.swapItemsAt(p, p + step);
        out.prepend(p + step);
    }
    std::sort(out.begin(), out.end());
    return out;
}
