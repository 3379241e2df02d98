#include "model/M0102_ColumnLists.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
QList<CM010201_Order*> SortedByKey(std::vector<std::pair<int, CM010201_Order*>> keyed)
{
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<CM010201_Order*> out;
    out.reserve(qsizetype(keyed.size()));
    for (const auto& k : keyed)
        out.append(k.second);
    return out;
}
} // namespace

QList<CM010201_Order*> CM0102_ColumnLists::ByUseOrder(const CM0102_FldFormat::OrderList& list)
{
    std::vector<std::pair<int, CM010201_Order*>> keyed;
    for (const auto& o : list) {
        if (o->m_nKSX >= 1)
            keyed.emplace_back(o->m_nKSX, o.get());
    }
    return SortedByKey(std::move(keyed));
}

QList<CM010201_Order*> CM0102_ColumnLists::UsedInStoredOrder(const CM0102_FldFormat::OrderList& list)
{
    QList<CM010201_Order*> out;
    for (const auto& o : list) {
        if (o->m_nKSX >= 1)
            out.append(o.get());
    }
    return out;
}

QList<CM010201_Order*> CM0102_ColumnLists::ByLayoutOrder(const CM0102_FldFormat::OrderList& list)
{
    std::vector<std::pair<int, CM010201_Order*>> keyed;
    for (const auto& o : list) {
        for (int position : o->m_aLayout) {
            if (position >= 1)
                keyed.emplace_back(position, o.get());
        }
    }
    return SortedByKey(std::move(keyed));
}
