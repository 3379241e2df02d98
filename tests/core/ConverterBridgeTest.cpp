#include "core/ConverterBridge.h"
#include "core/ZWT.h"
#include "platform/TaggedTextConverter.h"
#include "tests/support/GraphemeBreakCases.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kField = u"<C xF=\"%f>%\"/>データ<C /xF>"_qs;
}

TEST(ConverterBridge, CountsCharactersWithAndWithoutTags)
{
    const struct {
        QString text;
        int withTags;
        int withoutTags;
    } cases[] = {
        {"", 0, 0},
        {"abcd", 4, 4},
        {"a<C>b", 3, 2},
        {"ab<C x=\"1\">c<D", 5, 3},       // the last tag never closes: only what comes before it
        {kField, 5, 3},
        {u"\U0001F600x"_qs, 2, 2},
        {"a < b", 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountCharacters(c.text, true), c.withTags) << c.text.toStdString();
        EXPECT_EQ(CountCharacters(c.text, false), c.withoutTags) << c.text.toStdString();
        // The walk gives what parsing and removing tags give.
        const QList<CTaggedItem> items = CTaggedTextConverter::Parse(c.text);
        EXPECT_EQ(CountCharacters(c.text, true), items.size());
        EXPECT_EQ(CountCharacters(c.text, false), CTaggedTextConverter::RemoveTags(items).size());
    }
}

// A base with its variation selector, skin tone or combining mark is one character, as the
// character-set and character-count conditions see it; a tag still splits what it stands between.
TEST(ConverterBridge, ACharacterIsWhatTheUserSeesAsOne)
{
    const QString ivs = u"葛\U000E0100"_qs;
    const struct {
        QString text;
        int withTags;
        int withoutTags;
        int start;
        int count;
        QString mid;
    } cases[] = {
        {ivs + QStringLiteral("飾"), 2, 2, 0, 1, ivs},
        {u"👍🏽x"_qs, 2, 2, 1, 1, "x"},
        {u"か\u3099<C>き"_qs, 3, 2, 0, 2, u"か\u3099<C>"_qs},
        {u"ﾊﾟﾝ"_qs, 3, 3, 1, 5, u"ﾟﾝ"_qs}, // ﾞ and ﾟ are characters of their own
        {u"a<C>\u0301"_qs, 3, 2, 2, 1, u"\u0301"_qs}, // a mark after a tag stands alone
        {"a\r\nb", 3, 3, 1, 1, "\r\n"},
        // Flags right after a symbol, selectors, decomposed and half-width voiced kana, keycaps.
        {u"★🇯🇵"_qs, 2, 2, 0, 2, u"★🇯🇵"_qs},
        {u"❤🇯🇵🇺🇸"_qs, 3, 3, 2, 1, u"🇺🇸"_qs},
        {u"東"_qs + ivs + u"飾区"_qs, 4, 4, 1, 1, ivs},
        {u"神\uFE00社"_qs, 2, 2, 0, 1, u"神\uFE00"_qs},
        {u"ｶﾞｽ代"_qs, 4, 4, 0, 2, u"ｶﾞ"_qs},
        {u"ｶ\u3099ｽ"_qs, 2, 2, 0, 1, u"ｶ\u3099"_qs},
        {u"か\u3099ら"_qs, 2, 2, 1, 1, u"ら"_qs},
        {u"1\uFE0F\u20E3番"_qs, 2, 2, 0, 1, u"1\uFE0F\u20E3"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CountCharacters(c.text, true), c.withTags);
        EXPECT_EQ(CountCharacters(c.text, false), c.withoutTags);
        EXPECT_EQ(MidCharacters(c.text, c.start, c.count), c.mid);
    }
}

// Counts and extracts by position part every line of Unicode's own test file (of the version of the
// ICU linked; without one, the Japanese catalogue cases) as Unicode does; no extract holds half of a
// surrogate pair.
TEST(ConverterBridge, CountsAndExtractsAgreeWithUnicodesOwnTestFile)
{
    const QList<CGraphemeBreakCase> cases = GraphemeCasesForThisIcu();
    for (const CGraphemeBreakCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1").arg(c.line).toStdString());
        EXPECT_EQ(CountCharacters(c.text, true), c.ends.size());
        for (qsizetype i = 0; i < c.ends.size(); ++i) {
            const qsizetype start = i > 0 ? c.ends[i - 1] : 0;
            EXPECT_EQ(MidCharacters(c.text, int(i), 1), c.text.sliced(start, c.ends[i] - start)) << i;
        }
        const std::vector<bool> inside = InsideCharacters(c.text);
        for (qsizetype pos = 0; pos <= c.text.size(); ++pos)
            EXPECT_EQ(inside[size_t(pos)], pos > 0 && !c.ends.contains(pos)) << pos;
    }
}

TEST(ConverterBridge, CountFollowsTheSetting)
{
    EXPECT_EQ(CountCharacters(QStringLiteral("a<C>b")), 3); // no application: the default, tags count

    QTemporaryDir dir;
    CZWTApp app(dir.path());
    EXPECT_EQ(CountCharacters(QStringLiteral("a<C>b")), 3);
    for (int value : {0, 2, -1}) {
        app.GetINI()->SetNumber(CZWTINI::kWordCountCommandInclude, value);
        EXPECT_EQ(CountCharacters(QStringLiteral("a<C>b")), 2) << value;
    }
}

TEST(ConverterBridge, MidCharactersNeverSplitsATag)
{
    const struct {
        QString text;
        int start;
        int count;
        QString expected;
    } cases[] = {
        {"abcdef", 1, 3, "bcd"},
        {"abc", 1, 10, "bc"},            // a count beyond the end stops at the last item
        {"abc", 3, 1, ""},               // a start at or beyond the end gives nothing
        {"abc", 7, 2, ""},
        {"abc", 1, 0, ""},
        {"abc", 0, 2147483647, "abc"},
        {"a<C x=\"y>z\">bc", 1, 2, "<C x=\"y>z\">b"},
        {kField, 1, 2, "デー"},
        {kField, 4, 1, "<C /xF>"},
        {"ab<C", 2, 1, "<C"},
        {u"a\U0001F600b"_qs, 1, 1, u"\U0001F600"_qs},
        {"abc", -1, 2, "a"},             // items -1 and 0: only item 0 exists
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MidCharacters(c.text, c.start, c.count), c.expected)
            << c.text.toStdString() << " " << c.start << " " << c.count;
    }
}
