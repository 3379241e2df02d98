/*
 * Tests the operations that make a column's value from other text: joining values, cutting out a
 * part, running conversion tables, and adding a prefix or suffix. Each operation takes its input
 * and settings in the constructor, does its work in ExecProc and hands the result out through
 * GetValue. ExecProc returns 0 on success, and an empty result can still be a success. The cases
 * are mostly tables of input, settings and expected value, so a new rule is usually covered by
 * adding a row.
 */
#include "engine/E6401_CompoundField.h"
#include "engine/E6402_StringSelection.h"
#include "engine/E6403_ConversionTable.h"
#include "engine/E6404_AdditionalWord.h"
#include "tests/engine/ConvTableInMemory.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

// The delimiter depends on a value's position, not on whether text was already written: "" and "b"
// give "-b", because b is not the first value. With the flag at 0 an empty value adds neither
// itself nor a delimiter; with 1 it does add the delimiter, so a, "", c becomes "a--c".
TEST(ColumnOp, CompoundColumnPutsTheDelimiterOnlyBeforeAValueThatCounts)
{
    struct Case {
        QStringList values;
        short withEmpty;
        QString expected;
    };
    const Case cases[] = {
        {{"a", "", "c"}, 0, "a-c"},
        {{"a", "", "c"}, 1, "a--c"},
        {{"", "b"}, 0, "-b"},
        {{"a", ""}, 0, "a"},
        {{"a", ""}, 1, "a-"},
        {{"a"}, 1, "a"},
        {{}, 1, ""},
        {{"", ""}, 0, ""},
    };
    for (const Case& c : cases) {
        CE6401_CompoundField compound(c.values, QStringLiteral("-"), c.withEmpty);
        EXPECT_EQ(compound.ExecProc(), 0);
        EXPECT_EQ(compound.GetValue(), c.expected) << c.values.join('|').toStdString() << " flag " << c.withEmpty;
    }
}

namespace {
// Each flag switches its part on; a part left at 0 may carry a zero count and an empty mark.
CStringSelectionValues Selection(short fromFlag, int fromNum, const QString& fromMark, short toFlag, int toNum,
                                 const QString& toMark, short xFlag = 0, int xFrom = 0, int xLength = 0)
{
    CStringSelectionValues v;
    v.from = {fromFlag, fromNum, fromMark};
    v.to = {toFlag, toNum, toMark};
    v.xtract = {xFlag, xFrom, xLength};
    return v;
}
} // namespace

TEST(ColumnOp, StringSelectionCutsBetweenMarksThenExtractsByCharacter)
{
    struct Case {
        QString value;
        CStringSelectionValues settings;
        QString expected;
    };
    const Case cases[] = {
        {"1(2)3(4)", Selection(1, 2, "(", 1, 2, ")"), "4"},
        {"1(2)3(4)", Selection(1, 2, "(", 1, 1, ")"), ""}, // end mark before the start mark
        {"a/b/c", Selection(1, 1, "/", 0, 0, ""), "b/c"},
        {"a/b/c", Selection(0, 0, "", 1, 2, "/"), "a/b"},
        {"a/b/c", Selection(1, 3, "/", 0, 0, ""), ""}, // too few start marks
        {"a/b/c", Selection(0, 0, "", 1, 1, "#"), ""},
        {"a[]b", Selection(1, 1, "[", 1, 1, "]"), ""}, // nothing between adjacent marks
        {"aaaa", Selection(1, 2, "aa", 0, 0, ""), ""}, // occurrences do not overlap
        {"aaaaa", Selection(1, 2, "aa", 0, 0, ""), "a"},
        {"abcdef", Selection(0, 0, "", 0, 0, "", 1, 2, 3), "bcd"},
        {"abcdef", Selection(0, 0, "", 0, 0, "", 1, 7, 1), ""},
        {"abcdef", Selection(0, 0, "", 0, 0, "", 1, 5, 10), "ef"},
        {"x(abcdef)y", Selection(1, 1, "(", 1, 1, ")", 1, 2, 2), "bc"}, // extraction inside the marks
        // A tag is one character and is never cut; a surrogate pair is one character.
        {"a<C xF=\"n\"/>bc", Selection(0, 0, "", 0, 0, "", 1, 2, 2), "<C xF=\"n\"/>b"},
        {"\U0001F600\U0001F601z", Selection(0, 0, "", 0, 0, "", 1, 2, 1), "\U0001F601"},
        {"ab", Selection(0, 0, "", 0, 0, ""), "ab"},
        // A mark matches whole characters: never the start of one that goes on, nor a part of one.
        {"東葛\U000E0100飾区", Selection(1, 1, "葛", 0, 0, ""), ""},
        {"東葛\U000E0100飾区", Selection(1, 1, "葛\U000E0100", 0, 0, ""), "飾区"},
        {"葛\U000E0100西葛飾", Selection(1, 1, "葛", 0, 0, ""), "飾"},
        {"か\u309Aす代", Selection(1, 1, "か", 0, 0, ""), ""},
        {"か\u309Aす代かす", Selection(1, 1, "か", 0, 0, ""), "す"},
        {"ｶﾞｽ代", Selection(1, 1, "ｶ", 0, 0, ""), "ﾞｽ代"}, // ﾞ is a character of its own
        {"か\u3099らか", Selection(0, 0, "", 1, 1, "か"), "か\u3099ら"},
        {"か\u3099ら", Selection(1, 1, "\u3099", 0, 0, ""), ""},
        {"🇯🇵🇺🇸", Selection(1, 1, "🇵🇺", 0, 0, ""), ""},
        {"★🇯🇵日本", Selection(1, 1, "🇯🇵", 0, 0, ""), "日本"},
        {"★🇯🇵日本", Selection(0, 0, "", 1, 1, "🇯"), ""},
        {"<C xF=\"か\"/>\u3099", Selection(1, 1, "\"", 1, 2, "\""), "か"}, // inside a tag any place will do
        // Extraction by position counts the same characters.
        {"★🇯🇵日本", Selection(0, 0, "", 0, 0, "", 1, 2, 1), "🇯🇵"},
        {"東葛\U000E0100飾区", Selection(0, 0, "", 0, 0, "", 1, 2, 2), "葛\U000E0100飾"},
        {"1\uFE0F\u20E3ｶﾞ", Selection(0, 0, "", 0, 0, "", 1, 2, 2), "ｶﾞ"},
    };
    for (const Case& c : cases) {
        CE6402_StringSelection selection(c.value, c.settings);
        // A mark that is not found gives an empty value but still returns 0; just unusable
        // settings return 1.
        EXPECT_EQ(selection.ExecProc(), 0) << c.value.toStdString();
        EXPECT_EQ(selection.GetValue(), c.expected) << c.value.toStdString();
    }
}

// One bad part is enough to refuse the whole selection, as with a valid start mark and an end
// count of 0. The result is then empty instead of the uncut input.
TEST(ColumnOp, StringSelectionRefusesSettingsAColumnMustNotHave)
{
    const CStringSelectionValues bad[] = {
        Selection(1, 0, "(", 0, 0, ""),
        Selection(1, 1, "", 0, 0, ""),
        Selection(0, 0, "", 1, -1, ")"),
        Selection(0, 0, "", 1, 1, ""),
        Selection(1, 1, "(", 1, 0, ")"),
        Selection(0, 0, "", 0, 0, "", 1, 0, 2),
        Selection(0, 0, "", 0, 0, "", 1, 2, 0),
    };
    for (const CStringSelectionValues& settings : bad) {
        CE6402_StringSelection selection(QStringLiteral("a(b)c"), settings);
        EXPECT_EQ(selection.ExecProc(), 1);
        EXPECT_TRUE(selection.GetValue().isEmpty());
    }
    // The result is the index of the mark itself: the second "/" of "a/b/c" is at 3, and the text
    // after it begins at 4.
    EXPECT_EQ(CE6402_StringSelection::FindFromMark("a/b/c", "/", 2), 3);
    // With a mark of two characters the index is that of its first one: the second "//" starts at
    // 4.
    EXPECT_EQ(CE6402_StringSelection::FindToMark("a//b//c", "//", 2), 4);
    // Too few occurrences give -1, which cannot be mistaken for a mark at index 0.
    EXPECT_EQ(CE6402_StringSelection::FindToMark("a/b", "/", 2), -1);
}

// The flags matter for an empty value only: "v" gets both words with both flags at 0. Each flag
// governs its own word, so an empty value can receive the prefix without the suffix.
TEST(ColumnOp, PrefixAndSuffixGoOnAnEmptyValueOnlyWhenAsked)
{
    struct Case {
        QString value;
        short prefixFlag;
        short suffixFlag;
        QString expected;
    };
    const Case cases[] = {
        {"v", 0, 0, "[v]"},
        {"", 0, 0, ""},
        {"", 1, 0, "["},
        {"", 0, 1, "]"},
        {"", 1, 1, "[]"},
    };
    for (const Case& c : cases) {
        CAdditionalWordValues words;
        words.prefix = {QStringLiteral("["), c.prefixFlag};
        words.suffix = {QStringLiteral("]"), c.suffixFlag};
        CE6404_AdditionalWord add(c.value, words);
        EXPECT_EQ(add.ExecProc(), 0);
        EXPECT_EQ(add.GetValue(), c.expected);
    }
}

TEST(ColumnOp, ConversionTablesRunInOrderAndStopAtAFailure)
{
    CModelTestApp app;
    CConvTableInMemory first(QStringLiteral("h1形式"), {{"a", "b"}});
    CConvTableInMemory second(QStringLiteral("h1形式"), {{"b", "c"}});
    CConvTableInMemory broken(QStringLiteral("pl形式"), {{"die \"no\\n\";", ""}});

    // Without tables the value passes through unchanged and this counts as success.
    CE6403_ConversionTable none(QStringLiteral("a"), std::vector<CM030100_ConvTableFile*>{});
    EXPECT_EQ(none.ExecProc(), 0);
    EXPECT_EQ(none.GetValue(), "a");

    // The second table works on the output of the first: "ab" becomes "bb", then "cc". In the
    // opposite order the b made from a would stay. Reference() returns a pointer into the local
    // table object, so the tables must outlive the operation.
    CE6403_ConversionTable both(QStringLiteral("ab"), {first.Reference(), second.Reference()});
    EXPECT_EQ(both.ExecProc(), 0);
    EXPECT_EQ(both.GetValue(), "cc");

    // The middle table's script dies while running. The value stays at "bb" from the first table;
    // "cc" would mean that the third had run after the failure.
    CE6403_ConversionTable failing(QStringLiteral("ab"), {first.Reference(), broken.Reference(), second.Reference()});
    EXPECT_NE(failing.ExecProc(), 0);
    EXPECT_EQ(failing.GetValue(), "bb"); // what the tables before the failing one made of it
}
