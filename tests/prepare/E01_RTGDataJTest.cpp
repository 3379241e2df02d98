/*
 * Feeds field lists of J records to a data object and checks the comparison it derives from them.
 * The record's kind, value and operator are turned into the wording of a condition, and its column
 * number into the name of a field definition in the converter's new style sheet. CreateData has to
 * succeed before the getters are read. The converter itself is never run and only supplies the
 * three definitions, so its path need not exist.
 */
#include "core/StringTable.h"
#include "model/KSX.h"
#include "prepare/E01_ConvertRTG2KSX.h"
#include "prepare/E01_RTGDataJ.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
// A converter whose new style sheet has the field definitions a, b and c.
struct E01_RTGDataJ : ::testing::Test {
    CModelTestApp app;
    CE01_ConvertRTG2KSX converter{QStringLiteral("/nowhere/job.rtg")};
    void SetUp() override
    {
        CM0102_FldFormat& fld = *converter.GetKSX()->m_pFileProcess->m_pFldFormat;
        // The order matters, because a record names its field by position, counted from 1: column
        // 2 is "b" and column 3 is "c".
        for (const char* name : {"a", "b", "c"})
            fld.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fld, name, 0));
    }
};
} // namespace

TEST_F(E01_RTGDataJ, KindValueAndOperatorGiveTheComparison)
{
    struct Case {
        QString kind, value, op;
        QString object1, label, object2, relation;
        bool special;
    };
    // An escaped dot loses its backslash and is ordinary, while a bare dot or a stray backslash
    // stays and sets the special flag. Brackets are taken off, and a hyphen at either edge is
    // escaped so that it cannot read as a range. Sento keeps one character, and SentoB two narrow
    // ones or one wide one, and both turn equality into "starts with", except against a
    // neighbouring record.
    const QList<Case> cases = {
        {"Char", "abc", "Cn", "のデータが", "【特定文字列】", "abc", "を含む", false},
        {"Char", "a.b", "Ncn", "のデータが", "【特定文字列】", "a.b", "を含まない", true},
        {"Char", "a\\.b", "=", "のデータが", "【特定文字列】", "a.b", "と等しい", false},
        {"Char", "\\ab", "<>", "のデータが", "【特定文字列】", "\\ab", "と異なる", true},
        {"Char", "ab\\", "St", "のデータが", "【特定文字列】", "ab\\", "で始まる", true},
        {"Char", "[a-c]", "Nst", "のデータが", "【いずれかの文字】", "a-c", "で始まらない", false},
        {"Char", "[-ab]", "End", "のデータが", "【いずれかの文字】", "\\-ab", "で終わる", false},
        {"Char", "[ab-]", "Nend", "のデータが", "【いずれかの文字】", "ab\\-", "で終わらない", false},
        {"Char", "[a\\\\b]", "Cn", "のデータが", "【いずれかの文字】", "a\\\\b", "を含む", false},
        {"Char", "[]", "Cn", "のデータが", "【特定文字列】", "[]", "を含む", true},
        {"Char", "", "Aru", "のデータが", "【存在】", "", "する", false},
        {"Char", "", "Nai", "のデータが", "【存在】", "", "しない", false},
        {"Char", "Prerec", "=", "のデータが", "【前レコードの文字】", "", "と等しい", false},
        {"Char", "Rear", "??", "のデータが", "【次レコードの文字】", "", "", false},
        {"Sento", "abc", "=", "のデータが", "【特定文字列】", "a", "で始まる", false},
        {"Sento", "abc", "<>", "のデータが", "【特定文字列】", "a", "で始まらない", false},
        {"Sento", "", "=", "のデータが", "【特定文字列】", "", "で始まる", false},
        {"Sento", "[a-c]", "=", "のデータが", "【いずれかの文字】", "a-c", "で始まる", false},
        {"Sento", "Prerec", "=", "の先頭文字が", "【前レコードの文字】", "", "と等しい", false},
        {"Sento", "Rear", "<>", "の先頭文字が", "【次レコードの文字】", "", "と異なる", false},
        {"SentoB", "ab", "=", "のデータが", "【特定文字列】", "ab", "で始まる", false},
        {"SentoB", "\\.b", "=", "のデータが", "【特定文字列】", ".b", "で始まる", false},
        {"SentoB", "ＡＢ", "=", "のデータが", "【特定文字列】", "Ａ", "で始まる", false},
        {"SentoB", "a", "<>", "のデータが", "【特定文字列】", "a", "で始まらない", false},
        {"Length", "10", ">=", "の文字数が", "【特定数値】", "10", "以上", false},
        {"LengthB", "1.5", "<=", "の文字数が", "【特定数値】", "1.5", "以下", false},
        {"Length", "3", ">", "の文字数が", "【特定数値】", "3", "より大きい", false},
        {"Length", "3", "<", "の文字数が", "【特定数値】", "3", "より小さい", false},
        {"Length", "3", "Cn", "の文字数が", "【特定数値】", "3", "", false},
        {"Other", "x.y", "=", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.kind + " " + c.value + " " + c.op).toStdString());
        CE01_RTGDataJ j(&converter, {"J7", "2", c.kind, c.value, c.op});
        // Unknown operators and kinds do not fail: the call still returns 0 and leaves the texts
        // it cannot derive empty.
        ASSERT_EQ(j.CreateData(), 0);
        EXPECT_EQ(j.GetConditionNo(), 7);
        EXPECT_EQ(j.GetName(), "b");
        EXPECT_EQ(j.GetObject1(), c.object1);
        EXPECT_EQ(j.GetObject2Label(), c.label);
        EXPECT_EQ(j.GetObject2Value(), c.object2);
        EXPECT_EQ(j.GetRelationalOperator(), c.relation);
        EXPECT_EQ(j.HasSpecialChar(), c.special);
        // The value as it came in is kept beside the converted one, escapes and brackets included.
        EXPECT_EQ(j.GetRTGValue(), c.value);
        EXPECT_EQ(j.GetConnective(), CE01_RTGDataJ::kNone);
    }
}

TEST_F(E01_RTGDataJ, ConnectiveAndConditionNumber)
{
    // The connective is the sixth field and is matched by exact case, so "or" counts as none; a
    // seventh field is ignored. A bare "J" gives condition number 0.
    const QList<QPair<QStringList, int>> cases = {
        {{"J", "1", "Char", "x", "=", "And"}, CE01_RTGDataJ::kAnd},
        {{"J", "1", "Char", "x", "=", "Or", "ignored"}, CE01_RTGDataJ::kOr},
        {{"J", "1", "Char", "x", "=", "or"}, CE01_RTGDataJ::kNone},
    };
    for (const auto& [fields, connective] : cases) {
        CE01_RTGDataJ j(&converter, fields);
        ASSERT_EQ(j.CreateData(), 0);
        EXPECT_EQ(j.GetConditionNo(), 0);
        EXPECT_EQ(j.GetConnective(), connective);
    }
}

TEST_F(E01_RTGDataJ, AColumnOutsideTheDefinitionsFailsWith274)
{
    // One past the last definition, zero, a negative number, a text that is no number, and an
    // empty one.
    for (const QString& column : QStringList{"4", "0", "-1", "x", ""}) {
        SCOPED_TRACE(column.toStdString());
        CE01_RTGDataJ j(&converter, {"J1", column, "Char", "x", "="});
        EXPECT_EQ(j.CreateData(), 1);
        EXPECT_EQ(app.Boxes().ShownTexts().last(), CStringTable::Load(274));
    }
    // Five failures and five messages, so each failure shows exactly one.
    EXPECT_EQ(app.Boxes().ShownTexts().size(), 5);
    // The last definition is still inside the range, which fixes the upper bound at 3.
    CE01_RTGDataJ last(&converter, {"J1", "3", "Char", "x", "="});
    EXPECT_EQ(last.CreateData(), 0);
    EXPECT_EQ(last.GetName(), "c");
}
