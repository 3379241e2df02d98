/*
 * Tests how CFieldRemapping pairs the columns in use with the column names of another file. The
 * request holds the format, the current definitions and the new names; the pairing starts from
 * equal names, SetAssignment changes it, and BuildAnswer turns its present state into new
 * definitions and old/new name lists.
 */
#include "core/FieldRemapping.h"

#include <gtest/gtest.h>

namespace {
CM0102_FldFormat::OrderList Definitions(const QList<std::tuple<QString, int, QList<int>>>& list)
{
    CM0102_FldFormat::OrderList definitions;
    for (const auto& [name, ksx, layout] : list) {
        definitions.push_back(std::make_unique<CM010201_Order>(nullptr, name, ksx));
        // Set after push_back, so the size already counts this entry and numbering starts at 1.
        definitions.back()->m_nNum = int(definitions.size());
        definitions.back()->m_aLayout = layout;
    }
    return definitions;
}

QStringList Described(const CM0102_FldFormat::OrderList& definitions)
{
    QStringList out;
    for (const auto& d : definitions) {
        QStringList layout;
        for (int p : d->m_aLayout)
            layout << QString::number(p);
        // One definition reads "number name:m_nKSX:layout", so a whole list compares in one step.
        out << QStringLiteral("%1 %2:%3:%4").arg(d->m_nNum).arg(d->m_strName).arg(d->m_nKSX).arg(layout.join(','));
    }
    return out;
}
} // namespace

TEST(FieldRemapping, UnmatchedUsedColumnsComeFirstAndThePairingBuildsTheResults)
{
    CM0102_FldFormat format;
    // 備考 has m_nKSX 0 and gets no row, even though its layout is not empty.
    const auto current = Definitions({{"品名", 1, {1, 3}}, {"価格", 3, {2}}, {"備考", 0, {4}}});
    const SFieldRemapRequest request{&format, &current, {"", "価格", "名称", ""}};
    CFieldRemapping pairing(request);

    ASSERT_EQ(pairing.GetRowCount(), 2); // 備考 is not used
    EXPECT_EQ(pairing.GetRow(0).m_strName, "品名");
    EXPECT_EQ(pairing.GetAssignment(0), -1);
    EXPECT_EQ(pairing.GetRow(1).m_strName, "価格");
    EXPECT_EQ(pairing.GetAssignment(1), 1);
    EXPECT_EQ(pairing.GetUnassignedCount(), 1);

    // Unpaired: the old name with "●"; every column of the file, the orders closed up.
    SFieldRemapAnswer answer = pairing.BuildAnswer();
    EXPECT_EQ(answer.result, CFieldRemapService::kOk);
    EXPECT_EQ(Described(answer.definitions), QStringList({"1 :0:", "2 価格:1:1", "3 名称:0:", "4 :0:"}));
    EXPECT_EQ(answer.oldNames, QStringList({"品名", "価格"}));
    EXPECT_EQ(answer.newNames, QStringList({"●品名", "価格"}));
    EXPECT_EQ(answer.definitions[1]->m_pParent, &format);

    pairing.SetAssignment(0, pairing.FindColumn("名称"));
    EXPECT_EQ(pairing.GetUnassignedCount(), 0);
    answer = pairing.BuildAnswer();
    // 名称 takes over 品名's 1 and layout 1,3. That leaves 価格 second: its 3 closes up to 2 and its
    // layout stays 2, where without 品名 both became 1.
    EXPECT_EQ(Described(answer.definitions), QStringList({"1 :0:", "2 価格:2:2", "3 名称:1:1,3", "4 :0:"}));
    EXPECT_EQ(answer.newNames, QStringList({"名称", "価格"}));

    // Choosing none for a matched row counts it again.
    pairing.SetAssignment(1, -1);
    EXPECT_EQ(pairing.GetUnassignedCount(), 1);
}
