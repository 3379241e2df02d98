/*
 * Exercises the column definitions: reading and writing them as XML, walking them in use and
 * typesetting order, and renumbering them. Most tests build a list of definitions from short rows,
 * run one operation and compare names or numbers. A use order of 0 marks an unused column, and a
 * column may hold several typesetting positions. The walks end at the first missing number,
 * whereas normalizing closes the gaps.
 */
#include "model/M0102_FldFormat.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Def {
    QString name;
    int ksx;
    QList<int> layout;
};

CM0102_FldFormat::OrderList Make(const QList<Def>& defs)
{
    CM0102_FldFormat::OrderList list;
    for (const Def& d : defs) {
        list.push_back(std::make_unique<CM010201_Order>(nullptr, d.name, d.ksx));
        list.back()->m_aLayout = d.layout;
    }
    return list;
}

QStringList Names(const QList<CM010201_Order*>& orders)
{
    QStringList out;
    for (const CM010201_Order* o : orders)
        out.append(o->m_strName);
    return out;
}
} // namespace

TEST(FldFormat, ParseLayoutList)
{
    const struct {
        QString text;
        QList<int> layout;
    } cases[] = {
        {"1,3", {1, 3}}, {"2,,5,", {2, 5}}, {"", {}}, {"x", {0}}, {"3,1", {3, 1}}, {" 4a,-2", {4, -2}},
    };
    for (const auto& c : cases) {
        CM010201_Order o(nullptr);
        // A position is present beforehand, so a parse that cleared the list would show. Empty
        // parts are skipped, but text without a number counts as 0: "2,,5," adds 2 and 5, "x" adds
        // 0.
        o.m_aLayout = {9};
        o.ParseLayoutList(c.text);
        EXPECT_EQ(o.m_aLayout, QList<int> {9} + c.layout) << c.text.toStdString(); // appends
    }
}

TEST(FldFormat, LoadsSavesAndLooksUpByExactName)
{
    // Damaged numbers are read as far as they go, "12abc" as 12 and "x" as 0. The comment and the
    // foreign element take no index, so the four orders stand at 0 to 3. Names differ by case and
    // by leading blank, and the repeated "a" is found at its first place.
    auto node = CXmlReader::Parse(QStringLiteral(
        "<fld_format><!--c--><order num=\"12abc\" ksx=\"x\" layout=\"3,1\" name=\"a\"/><other/>"
        "<order name=\"A\"/><order num=\"3\" name=\"a\" NAME=\"b\"/><order name=\" a\"/></fld_format>"));
    ASSERT_TRUE(node);
    CM0102_FldFormat fields;
    ASSERT_EQ(fields.OpenKSX(*node), 0);
    ASSERT_EQ(fields.m_aOrder.size(), 4u);
    EXPECT_EQ(fields.m_aOrder[0]->m_nNum, 12);
    EXPECT_EQ(fields.m_aOrder[0]->m_nKSX, 0);
    EXPECT_EQ(fields.m_aOrder[0]->m_pParent, &fields);
    EXPECT_TRUE(fields.m_aOrder[1]->m_aLayout.isEmpty());
    EXPECT_EQ(fields.GetOrderIndex("a"), 0);
    EXPECT_EQ(fields.GetOrderIndex("A"), 1);
    EXPECT_EQ(fields.GetOrderIndex(" a"), 3);
    EXPECT_EQ(fields.GetOrderIndex("b"), -1);
    EXPECT_EQ(fields.FindOrder("a"), fields.m_aOrder[0].get());
    EXPECT_EQ(fields.FindOrder("missing"), nullptr);

    CXmlElement out(QStringLiteral("fld_format"));
    ASSERT_EQ(fields.Save(out), 0);
    const auto orders = out.Elements();
    ASSERT_EQ(orders.size(), 4u);
    // The values are written as they were understood, not as the source text had them.
    EXPECT_EQ(orders[0]->Attributes(), (QList<CXmlElement::AttributePair> {
                                           {"num", "12"}, {"ksx", "0"}, {"layout", "3,1"}, {"name", "a"}}));
    EXPECT_EQ(orders[1]->Attribute("layout"), "");

    CM0102_FldFormat empty;
    CXmlElement none(QStringLiteral("fld_format"));
    ASSERT_EQ(empty.OpenKSX(none), 0);
    ASSERT_EQ(empty.Save(none), 0);
    EXPECT_TRUE(none.Children().empty());
}

TEST(FldFormat, UseListAndTypesettingSequenceStopAtTheFirstGap)
{
    // Use order: 1 is b, ahead of d with the same number, 2 is a, and 3 is missing, so c at 4 is
    // not reached. Typesetting: a holds 1 and 2, nobody holds 3, so b at 4 is left out.
    const auto list = Make({{"a", 2, {2, 1}}, {"b", 1, {4}}, {"c", 4, {}}, {"d", 1, {1}}});
    EXPECT_EQ(Names(CM0102_FldFormat::UseList(list)), (QStringList {"b", "a"}));
    EXPECT_EQ(Names(CM0102_FldFormat::LayoutSequence(list)), (QStringList {"a", "a"}));
}

TEST(FldFormat, SetFromViewRenumbersTheReachedUsedColumnsAndCopies)
{
    // Positions 1 to 3 belong to b, a and c; 4 is free, so d keeps its 5. Counting only used
    // columns, a moves from 2 to 1 and c from 3 to 2.
    auto working = Make({{"a", 1, {2}}, {"b", 0, {1}}, {"c", 2, {3}}, {"d", 3, {5}}});
    CM0102_FldFormat fields;
    fields.SetFromView(working);
    ASSERT_EQ(fields.m_aOrder.size(), 4u);
    const QList<QList<int>> layouts = {{1}, {1}, {2}, {5}}; // b is unused; the walk stops before d
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fields.m_aOrder[i]->m_nNum, i + 1);
        EXPECT_EQ(fields.m_aOrder[i]->m_aLayout, layouts[i]) << i;
        EXPECT_NE(fields.m_aOrder[i].get(), working[i].get());
    }
}

TEST(FldFormat, SetLayoutOrderGivesPositionsInListOrder)
{
    CM0102_FldFormat fields;
    fields.m_aOrder = Make({{"a", 1, {7}}, {"b", 2, {1}}, {"c", 0, {3}}});
    // A column listed twice gets both places, here b 1 and 3. Earlier positions are dropped, also
    // for c, which the list does not name.
    fields.SetLayoutOrder({fields.m_aOrder[1].get(), fields.m_aOrder[0].get(), fields.m_aOrder[1].get()});
    EXPECT_EQ(fields.m_aOrder[0]->m_aLayout, QList<int> {2});
    EXPECT_EQ(fields.m_aOrder[1]->m_aLayout, (QList<int> {1, 3}));
    EXPECT_TRUE(fields.m_aOrder[2]->m_aLayout.isEmpty());
}

TEST(FldFormat, NormalizeClosesGapsInUseAndTypesetting)
{
    auto list = Make({
        {"a", 5, {4}},   // last in use order; its only position is also b's
        {"", 2, {1}},    // no name: left alone
        {"b", 3, {4}},   // first in use order: gets position 4 twice
        {"c", 0, {2}},   // unused: keeps its list
        {"d", 3, {7}},   // same ksx as b: stays after it
    });
    // Sorted on use order, b, d and a (3, 3, 5) become 1, 2 and 3. Their positions 4, 4 and 7
    // become 1, 2 and 3, with b taking both 4s, which leaves a with none.
    CM0102_FldFormat::Normalize(list);
    const QList<int> ksx = {3, 2, 1, 0, 2};
    const QList<QList<int>> layouts = {{}, {1}, {1, 2}, {2}, {3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i]->m_nKSX, ksx[i]) << i;
        // Compared as std::vector: Qt's own QList<int> comparison trips the sanitizer on empty lists.
        EXPECT_EQ(std::vector<int>(list[i]->m_aLayout.begin(), list[i]->m_aLayout.end()),
                  std::vector<int>(layouts[i].begin(), layouts[i].end()))
            << i;
    }
}
