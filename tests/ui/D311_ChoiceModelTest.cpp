/*
 * Checks the rules behind the condition dialogs without any window. CD311_ChoiceModel is built
 * from lists of column names and, for editing, from the five texts of a stored condition: column,
 * target, object, value and method. A choice in one part can rebuild the lists and reset the
 * selections that depend on it, so the tests choose in sequence and read Result, the lists and
 * IsOkEnabled along the way.
 */
#include "dialogs/D311_ChoiceModel.h"

#include <gtest/gtest.h>

namespace {

using Texts = CM0200_FieldItem::Texts;

// 備考 is defined but not used, and the last definition has no name, so the expected lists show
// their source: ColumnList and the number target offer used columns, the data target offers the
// definitions.
CD311_ChoiceModel::Columns RowColumns()
{
    return {QStringLiteral("#ＤＢレコード番号"), {}, {"品名", "価格", "分類"}, {"品名", "価格", "分類", "備考", ""}, false};
}

// The unnamed second processed column keeps its place in ColumnList, which puts 品名 at index 3, but
// it is left out of the object lists.
CD311_ChoiceModel::Columns FlowColumns()
{
    return {QStringLiteral("#出力レコード番号"), {"税込", ""}, {"品名", "価格"}, {"品名", "価格", "備考"}, true};
}

int IndexOf(const QStringList& list, const QString& text) { return int(list.indexOf(text)); }

} // namespace

TEST(D311_ChoiceModel, ANewConditionOpensOnTheRecordNumberAndADataColumnCascades)
{
    CD311_ChoiceModel m(RowColumns(), nullptr);
    EXPECT_EQ(m.ColumnList(), (QStringList{"#ＤＢレコード番号", "品名", "価格", "分類"}));
    EXPECT_EQ(m.Result(), (Texts{"#ＤＢレコード番号", "の数字が", "【特定数値】", "0", "と異なる"}));
    EXPECT_TRUE(m.IsValueEnabled());
    EXPECT_TRUE(m.IsOkEnabled());

    m.ChooseColumn(1);
    EXPECT_EQ(m.Result(), (Texts{"品名", "のデータが", "【存在】", "", "する"}));
    EXPECT_FALSE(m.IsValueEnabled());
    // every defined column but the chosen one and unnamed ones, after the fixed entries
    EXPECT_EQ(m.ObjectList().mid(10), (QStringList{"「ＤＢ列名：価格」のデータ", "「ＤＢ列名：分類」のデータ", "「ＤＢ列名：備考」のデータ"}));
    m.ChooseColumn(2); // same kind: the object list is kept, still without 品名
    EXPECT_EQ(m.ObjectList().mid(10).first(), "「ＤＢ列名：価格」のデータ");
    m.ChooseTarget(IndexOf(m.TargetList(), "の数字が")); // used columns only
    EXPECT_EQ(m.ObjectList(), (QStringList{"【特定数値】", "「ＤＢ列名：品名」のデータ", "「ＤＢ列名：分類」のデータ"}));
    m.ChooseObject(1);
    EXPECT_EQ(m.Result().m_strObject2Value, "");
    EXPECT_TRUE(m.IsOkEnabled()); // a column needs no value
}

TEST(D311_ChoiceModel, NumberValuesEnableOkOnlyWhenTheyReadAsANumberOrAreExactlyZero)
{
    // A text that reads as zero is refused like abc unless it is exactly 0: hence 00 and 0.0 keep
    // OK off while -2e3 passes.
    const std::pair<QString, bool> table[] = {{"0", true}, {"12", true}, {"3.5", true}, {"-2e3", true},
                                              {"", false}, {"abc", false}, {"00", false}, {"0.0", false}};
    for (const auto& [value, enabled] : table) {
        CD311_ChoiceModel m(RowColumns(), nullptr);
        m.SetValue(value);
        EXPECT_EQ(m.IsOkEnabled(), enabled) << value.toStdString();
    }
}

TEST(D311_ChoiceModel, CharacterSetsAndClassesGiveTheirValuesAndTheSetIsCheckedAtOk)
{
    CD311_ChoiceModel m(RowColumns(), nullptr);
    m.ChooseColumn(1);
    m.ChooseObject(IndexOf(m.ObjectList(), "【全角英字大文字】[Ａ-Ｚ]"));
    EXPECT_EQ(m.Result().m_strObject2Value, "Ａ-Ｚ");
    EXPECT_FALSE(m.IsValueEnabled());
    EXPECT_EQ(m.Result().m_strRelationalOperator, "で始まる");

    m.ChooseObject(IndexOf(m.ObjectList(), "【いずれかの文字】"));
    EXPECT_EQ(m.Result().m_strObject2Value, "");
    EXPECT_FALSE(m.IsOkEnabled());
    const std::pair<QString, int> sets[] = {{"A-C山川海", 0}, {"A\\-\\\\", 0}, {"a-b-c", 338}, {"ab-", 338},
                                            {"-ab", 338}, {"a--b", 338}, {"abc\\", 338}};
    for (const auto& [set, result] : sets) {
        m.SetValue(set);
        // A malformed set does not turn OK off; it is found when CheckOk runs, where 0 means
        // accepted.
        EXPECT_TRUE(m.IsOkEnabled());
        EXPECT_EQ(m.CheckOk(), result) << set.toStdString();
    }
}

TEST(D311_ChoiceModel, MethodListFollowsTheObjectKind)
{
    CD311_ChoiceModel m(RowColumns(), nullptr);
    m.ChooseColumn(1);
    m.ChooseObject(IndexOf(m.ObjectList(), "【いずれかの文字】"));
    ASSERT_TRUE(m.MethodList().contains("のみで構成される"));
    m.ChooseMethod(IndexOf(m.MethodList(), "を含む"));
    m.ChooseObject(IndexOf(m.ObjectList(), "【特定文字列】")); // kept, without のみで構成される
    EXPECT_EQ(m.Result().m_strRelationalOperator, "を含む");
    EXPECT_FALSE(m.MethodList().contains("のみで構成される"));
    m.ChooseObject(IndexOf(m.ObjectList(), "【半　角　数　字】[0-9]")); // appended again
    EXPECT_EQ(m.MethodList().last(), "のみで構成される");
    EXPECT_EQ(m.Result().m_strRelationalOperator, "を含む");

    // The next object's list lacks this method, so the selection cannot be carried over as を含む
    // was, and it falls back to と等しい.
    m.ChooseMethod(IndexOf(m.MethodList(), "のみで構成される"));
    m.ChooseObject(IndexOf(m.ObjectList(), "【特定文字列】")); // rebuilt
    EXPECT_EQ(m.Result().m_strRelationalOperator, "と等しい");
    m.ChooseObject(IndexOf(m.ObjectList(), "【前レコードの文字】"));
    EXPECT_EQ(m.MethodList(), (QStringList{"と等しい", "と異なる"}));
    EXPECT_EQ(m.Result().m_strRelationalOperator, "と異なる");
}

TEST(D311_ChoiceModel, AnItemOpensOnItsTextsAndUnknownTextsLeaveTheDefaults)
{
    const Texts item{"価格", "の数字が", "【特定数値】", "1000", "より大きい"};
    CD311_ChoiceModel m(RowColumns(), &item);
    EXPECT_EQ(m.Result(), item);
    EXPECT_EQ(m.ColumnIndex(), 2);

    // The lost column leaves the first three parts and the method at their defaults, but the empty
    // value is still taken over in place of the default 0.
    const Texts gone{"消えた列", "のデータが", "【存在】", "", "しない"};
    CD311_ChoiceModel d(RowColumns(), &gone);
    EXPECT_EQ(d.Result(), (Texts{"#ＤＢレコード番号", "の数字が", "【特定数値】", "", "と異なる"}));
    EXPECT_FALSE(d.IsOkEnabled()); // the item's empty value stands
}

TEST(D311_ChoiceModel, FlowConditionsOfferProcessedColumnsAndTheLastLine)
{
    CD311_ChoiceModel m(FlowColumns(), nullptr);
    EXPECT_EQ(m.ColumnList(), (QStringList{"#出力レコード番号", "税込", "", "品名", "価格"}));
    EXPECT_EQ(m.ObjectList(), (QStringList{"【特定数値】", "最終行"}));
    m.ChooseObject(1);
    EXPECT_EQ(m.Result(), (Texts{"#出力レコード番号", "の数字が", "最終行", "", "と等しい"}));
    EXPECT_EQ(m.MethodList(), (QStringList{"と等しい", "と異なる"}));
    EXPECT_TRUE(m.IsOkEnabled());

    m.ChooseColumn(3); // 品名: processed columns, then every definition
    EXPECT_EQ(m.ObjectList().mid(10), (QStringList{"「加工列名：税込」のデータ", "「ＤＢ列名：価格」のデータ", "「ＤＢ列名：備考」のデータ"}));
    // The first ten entries are fixed, so index 10 is the first column reference, 「加工列名：税込」のデータ.
    m.ChooseObject(10);
    EXPECT_EQ(m.ObjectKind(), 5);
    m.ChooseTarget(IndexOf(m.TargetList(), "の数字が"));
    EXPECT_EQ(m.ObjectList(), (QStringList{"【特定数値】", "「加工列名：税込」のデータ", "「ＤＢ列名：価格」のデータ"}));
}
