/*
 * Checks the two sorted column lists on small tables of name, use order and typesetting positions.
 * Each table is built into definitions, sorted both ways, and compared by name, so a column shows
 * up once per position it holds.
 */
#include "model/M0102_ColumnLists.h"

#include <gtest/gtest.h>

namespace {
CM0102_FldFormat::OrderList Make(const QList<std::tuple<QString, int, QList<int>>>& rows)
{
    CM0102_FldFormat::OrderList list;
    for (const auto& [name, ksx, layout] : rows) {
        list.push_back(std::make_unique<CM010201_Order>(nullptr, name, ksx));
        // The constructor takes only name and use order, so the positions are set afterwards.
        list.back()->m_aLayout = layout;
    }
    return list;
}
QStringList Names(const QList<CM010201_Order*>& list)
{
    QStringList out;
    for (const CM010201_Order* o : list)
        out.append(o->GetName());
    return out;
}
} // namespace

TEST(ColumnLists, SortOnTheOrderAcrossGapsAndRepeats)
{
    const struct {
        QList<std::tuple<QString, int, QList<int>>> rows;
        QStringList byUse, byLayout;
    } cases[] = {
        {{{"a", 2, {3}}, {"b", 1, {1}}, {"c", 0, {2}}}, {"b", "a"}, {"b", "c", "a"}},
        // Gaps: 1, 3 and 7 are all listed.
        {{{"a", 7, {9}}, {"b", 3, {}}, {"c", 1, {4, 2}}}, {"c", "b", "a"}, {"c", "c", "a"}},
        // A repeated order keeps the definitions' own order; 0 and negatives are left out.
        {{{"a", 2, {1}}, {"b", 2, {1}}, {"c", -1, {0, -3}}}, {"a", "b"}, {"a", "b"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        // The sorted lists hold plain pointers into this one, which must outlive them while the
        // names are read.
        const CM0102_FldFormat::OrderList list = Make(c.rows);
        EXPECT_EQ(Names(CM0102_ColumnLists::ByUseOrder(list)), c.byUse);
        EXPECT_EQ(Names(CM0102_ColumnLists::ByLayoutOrder(list)), c.byLayout);
    }
}
