#include "core/ConverterBridge.h"
#include "engine/E65_CheckSeiki.h"
#include "platform/Graphemes.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <ostream>

// Failure messages name the texts of a case.
static std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

namespace {

QStringList Characters(QStringView t)
{
    QStringList characters;
    CGraphemes walk(t);
    for (qsizetype start = 0, end; (end = walk.Next()) >= 0; start = end)
        characters.append(t.sliced(start, end - start).toString());
    return characters;
}

struct FormatCase {
    const char16_t* set;
    int result;
    const char16_t* inSet;    // every character of this text is in the parsed set
    const char16_t* notInSet; // no character of this text is
};

TEST(CheckSeikiTest, GrammarAndMembership)
{
    const FormatCase cases[] = {
        {u"A-C山川海", 0, u"ABC山川海", u"D@田x"},
        {u"A\\-\\\\", 0, u"A-\\", u"B"},
        {u"z-a", 0, u"amz", u"A`{"},
        {u"\\--\\\\", 0, u"-./\\", u",]"}, // escaped ends of a range
        {u"", 0, u"", u"a-\\"},
        {u"a", 0, u"a", u"b"},
        {u"-ab", 1, u"", u"-ab"},
        {u"ab-", 1, u"a", u"b-"}, // the unfinished range is lost with its start
        {u"a-b-c", 1, u"ab", u"c-"},
        {u"a--b", 1, u"", u"ab-"},
        {u"abc\\", 1, u"abc", u"\\"},
        {u"a\\n", 1, u"a", u"n\\"},
        {u"0-9", 0, u"0123456789", u"０a"},
        // Outside the basic plane a character is one code point, also as the end of a range.
        {u"😀-😂𠮷", 0, u"😀😁😂𠮷", u"🀄𠮟😃"},
        {u"あ-😀", 0, u"あ山🀄😀", u"😁𠮷ぁ"},
        {u"\\\\-😀", 0, u"\\]😀", u"[😁"}, // an escaped start
        {u"𠮷-", 1, u"", u"𠮷"},
        {u"\\𠮷", 1, u"", u"𠮷"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.set));
        CE65_CheckSeiki seiki(QString::fromUtf16(c.set));
        EXPECT_EQ(seiki.CheckFormat(), c.result);
        for (const QString& ch : Characters(c.inSet))
            EXPECT_TRUE(seiki.IsInSet(ch)) << ch;
        for (const QString& ch : Characters(c.notInSet))
            EXPECT_FALSE(seiki.IsInSet(ch)) << ch;
    }
}

struct OperatorCase {
    const char16_t* op;
    const char16_t* text;
    bool expected;
};

TEST(CheckSeikiTest, OperatorsOnTheSetOfDigits)
{
    const OperatorCase cases[] = {
        {u"を含む", u"ab1", true},        {u"を含む", u"abc", false},     {u"を含む", u"", false},
        {u"を含まない", u"abc", true},    {u"を含まない", u"a1", false},   {u"を含まない", u"", true},
        {u"と等しい", u"5", true},        {u"と等しい", u"55", false},     {u"と等しい", u"", false},
        {u"と異なる", u"55", true},       {u"と異なる", u"5", false},      {u"と異なる", u"", true},
        {u"で始まる", u"1a", true},       {u"で始まる", u"a1", false},     {u"で始まる", u"", false},
        {u"で始まらない", u"a1", true},   {u"で始まらない", u"1a", false}, {u"で始まらない", u"", true},
        {u"で終わる", u"a1", true},       {u"で終わる", u"1a", false},     {u"で終わる", u"", false},
        {u"で終わらない", u"1a", true},   {u"で終わらない", u"a1", false}, {u"で終わらない", u"", true},
        {u"のみで構成される", u"0123", true}, {u"のみで構成される", u"012漢", false},
        {u"のみで構成される", u"１２", false}, {u"のみで構成される", u"", false},
        {u"を含む。", u"1", false}, // an operator outside the list
    };
    for (const OperatorCase& c : cases) {
        CE65_CheckSeiki seiki(QString::fromUtf16(c.op), QString::fromUtf16(c.text), QStringLiteral("0-9"));
        EXPECT_EQ(seiki.CheckString(), c.expected) << QString::fromUtf16(c.op) << " " << QString::fromUtf16(c.text);
    }
}

// Set and text are read composed, as conditions compare texts: [ガ] holds ガ written either way
// (also where the set writes it decomposed), [カ] does not hold the カ of a decomposed ガ, and a
// compatibility ideograph is a kanji of its own.
TEST(CheckSeikiTest, SetAndTextAreReadComposed)
{
    const struct {
        const char16_t* set;
        const char16_t* text;
        bool contains;
    } cases[] = {
        {u"ガ", u"ガラスペン", true},        {u"ガ", u"カ\u3099ラスペン", true},
        {u"カ\u3099", u"ガラス", true},      {u"カ", u"カ\u3099ラス", false},
        {u"ぁ-ゖ", u"か\u3099", true},      {u"\u212B", u"5\u00C5", true},
        {u"神", u"\uFA19具", false},         {u"\uFA19", u"神具", false},
        {u"\uFA19", u"\uFA19具", true},
    };
    for (const auto& c : cases) {
        CE65_CheckSeiki seiki(QStringLiteral("を含む"), QString::fromUtf16(c.text), QString::fromUtf16(c.set));
        EXPECT_EQ(seiki.CheckString(), c.contains) << QString::fromUtf16(c.set) << " " << QString::fromUtf16(c.text);
    }
    CE65_CheckSeiki only(QStringLiteral("と等しい"), u"カ\u3099"_qs, u"ガ"_qs);
    EXPECT_TRUE(only.CheckString());
}

TEST(CheckSeikiTest, MalformedSetIsUsedAsFarAsParsed)
{
    CE65_CheckSeiki a(QStringLiteral("と等しい"), QStringLiteral("a"), QStringLiteral("ab-"));
    EXPECT_TRUE(a.CheckString());
    CE65_CheckSeiki b(QStringLiteral("と等しい"), QStringLiteral("b"), QStringLiteral("ab-"));
    EXPECT_FALSE(b.CheckString());
}

struct SetCase {
    const char16_t* set;
    const char16_t* op;
    const char16_t* text;
    bool expected;
};

// 𠮷 (U+20BB7) and 𠮟 (U+20B9F) share their first UTF-16 unit; 😀-😂 (U+1F600-1F602) written as
// units would also hold that unit, and 🀄's (U+1F004). Characters of the basic plane (①, ㈱,
// half-width kana) go as before.
TEST(CheckSeikiTest, ASurrogatePairIsOneCharacterAndRangesGoByCodePoint)
{
    const SetCase cases[] = {
        {u"𠮷", u"を含む", u"𠮟責", false},
        {u"𠮷", u"を含む", u"𠮷野家", true},
        {u"𠮷", u"を含まない", u"𠮟責", true},
        {u"𠮷", u"と等しい", u"𠮷", true},
        {u"𠮷", u"と等しい", u"𠮷𠮷", false},
        {u"𠮷", u"と等しい", u"𠮟", false},
        {u"𠮷", u"と異なる", u"𠮷", false},
        {u"𠮷", u"と異なる", u"𠮟", true},
        {u"𠮷", u"で始まる", u"𠮷田", true},
        {u"𠮷", u"で終わる", u"家𠮷", true},
        {u"𠮷", u"で終わる", u"𠮷家", false},
        {u"𠮷", u"で終わらない", u"家𠮟", true},
        {u"😀-😂", u"を含む", u"𠮷", false},
        {u"😀-😂", u"を含む", u"🀄", false},
        {u"😀-😂", u"を含む", u"😃", false},
        {u"😀-😂", u"を含む", u"笑😁", true},
        {u"😀-😂", u"と等しい", u"😁", true},
        {u"😂-😀", u"のみで構成される", u"😂😀😁", true},
        {u"😀-😂", u"のみで構成される", u"😀🀄", false},
        {u"あ-😀", u"を含む", u"🀄", true},
        {u"あ-😀", u"を含む", u"𠮷", false},
        // A lone surrogate in the set or the text is a character of its own, never half of a pair.
        {u"\xD842", u"を含む", u"𠮷", false},
        {u"\xD800-\xDFFF", u"を含む", u"😀𠮷", false},
        {u"\xD842", u"と等しい", u"\xD842", true},
        {u"\xDFB7", u"で終わる", u"x\xDFB7", true},
        {u"𠮷", u"で始まる", u"\xD842", false},
        // The basic plane as before.
        {u"①-⑳", u"と等しい", u"⑤", true},
        {u"①-⑳", u"を含む", u"1", false},
        {u"㈱", u"を含む", u"㈱商事", true},
        {u"㈱", u"で始まる", u"(株)", false},
        {u"ｱ-ﾝ", u"のみで構成される", u"ｶﾀｶﾅ", true},
        {u"ｦ-ﾟ", u"のみで構成される", u"ﾊﾟ", true},
        {u"ｦ-ﾝ", u"のみで構成される", u"ﾊﾟ", false}, // ﾟ is a character of its own
        {u"ﾟ", u"を含む", u"ﾊﾟﾝ", true},
    };
    for (const SetCase& c : cases) {
        CE65_CheckSeiki seiki(QString::fromUtf16(c.op), QString::fromUtf16(c.text), QString::fromUtf16(c.set));
        EXPECT_EQ(seiki.CheckString(), c.expected)
            << QString::fromUtf16(c.set) << " " << QString::fromUtf16(c.op) << " " << QString::fromUtf16(c.text);
    }
}

// A base with the variation selectors, skin tones and combining marks that follow it is one
// character, in the set and in the text: a single of the set is that character exactly; a range
// holds every character whose base lies in it.
TEST(CheckSeikiTest, ABaseWithItsSelectorsModifiersAndMarksIsOneCharacter)
{
    const SetCase cases[] = {
        // 辻 and 葛, each with U+E0100, share only their selector.
        {u"辻\U000E0100", u"を含む", u"葛\U000E0100飾", false},
        {u"辻\U000E0100", u"を含む", u"辻\U000E0100堂", true},
        {u"辻\U000E0100", u"を含む", u"辻堂", false},
        {u"葛\U000E0100", u"と等しい", u"葛\U000E0100", true},
        {u"葛\U000E0100", u"と等しい", u"葛", false},
        {u"葛", u"と等しい", u"葛\U000E0100", false},
        {u"葛", u"で始まる", u"葛\U000E0100飾", false},
        {u"\U000E0100", u"を含む", u"葛\U000E0100", false}, // a selector alone is no character of the text
        {u"一-龥", u"のみで構成される", u"葛\U000E0100飾", true},
        {u"葛\U000E0100-葛\U000E0100", u"と等しい", u"葛", true}, // a range goes by the bases of its ends
        // Skin tones (emoji modifiers) and joined emoji.
        {u"👍🏿", u"を含む", u"👍🏽", false},
        {u"👍🏿", u"で終わる", u"いいね👍🏿", true},
        {u"👍", u"を含む", u"👍🏽", false},
        {u"🏿", u"を含む", u"👍🏿", false},
        {u"👍-👎", u"と等しい", u"👍🏽", true},
        {u"👨\u200D👩\u200D👧", u"と等しい", u"👨\u200D👩\u200D👧", true},
        {u"👨", u"で始まる", u"👨\u200D👩\u200D👧", false},
        // Combining marks: か with U+3099 is one character; ﾊ and ﾟ are two, as Shift-JIS holds them.
        {u"か\u3099", u"と等しい", u"か\u3099", true},
        {u"か", u"で終わる", u"ぶか\u3099", false},
        {u"ぁ-ん", u"のみで構成される", u"か\u3099き", true},
        {u"ぁ-ん", u"のみで構成される", u"か\u309Aき", true},
        {u"か", u"を含む", u"か\u309Aき", false},
        {u"ｱ-ﾝ", u"のみで構成される", u"ﾊﾟﾝ", false},
        {u"ｱ-ﾝﾟ", u"のみで構成される", u"ﾊﾟﾝ", true},
        {u"ﾊ", u"で始まる", u"ﾊﾟ", true},
        {u"ﾊﾟ", u"と等しい", u"ﾊﾟ", false}, // a single of the set is one character
        {u"e\u0301", u"を含む", u"cafe\u0301", true},
        {u"e", u"を含む", u"cafe\u0301", false},
        // The syntax still reads "-" and "\\" as itself, also beside such characters.
        {u"葛\U000E0100\\-", u"を含む", u"a-b", true}, // 葛 with its selector, and "-"
        {u"\\\\-葛\U000E0100", u"を含む", u"]", true}, // from "\\" to 葛
        {u"ぁ-\u3099", u"を含む", u"\u3099", true}, // a mark after "-" ends the range
        {u"\\-\u3099", u"を含む", u"\u3099", true}, // a mark after an escaped "-" stands alone
        // A flag is one character, also right after a symbol; its indicators pair from the left.
        {u"🇯🇵", u"を含む", u"★🇯🇵", true},
        {u"🇯🇵", u"で終わる", u"★🇯🇵", true},
        {u"🇯🇵", u"で終わる", u"日本🇯🇵", true},
        {u"🇯", u"を含む", u"★🇯🇵", false},
        {u"★🇯🇵", u"のみで構成される", u"🇯🇵★🇯🇵", true},
        {u"★", u"と等しい", u"★🇯🇵", false},
        {u"🇵🇺", u"を含む", u"❤🇯🇵🇺🇸", false},
        {u"🇺🇸", u"で終わる", u"❤🇯🇵🇺🇸", true},
        {u"1\uFE0F\u20E3", u"で始まる", u"1\uFE0F\u20E3番", true},
        {u"1", u"で始まる", u"1\uFE0F\u20E3番", false},
        {u"神\uFE00", u"を含む", u"神社", false},
        // A mark after a symbol belongs to it in the set and in the text alike.
        {u"⛿\u0AFF", u"を含む", u"⛿\u0AFF", true},
        {u"⛿\u0AFF", u"のみで構成される", u"⛿\u0AFF", true},
        {u"⛿\u0AFF", u"で始まる", u"⛿\u0AFF", true},
    };
    for (const SetCase& c : cases) {
        CE65_CheckSeiki seiki(QString::fromUtf16(c.op), QString::fromUtf16(c.text), QString::fromUtf16(c.set));
        EXPECT_EQ(seiki.CheckString(), c.expected)
            << QString::fromUtf16(c.set) << " " << QString::fromUtf16(c.op) << " " << QString::fromUtf16(c.text);
    }
    CE65_CheckSeiki parsed(QString::fromUtf16(u"辻\U000E0100👍🏿か\u3099"));
    EXPECT_EQ(parsed.CheckFormat(), 0);
    EXPECT_EQ(parsed.GetSingleCount(), 3);
    CE65_CheckSeiki flag(QString::fromUtf16(u"★🇯🇵"));
    EXPECT_EQ(flag.CheckFormat(), 0);
    EXPECT_EQ(flag.m_aSingle, (std::vector<QString>{QString::fromUtf16(u"★"), QString::fromUtf16(u"🇯🇵")}));
}

// Texts put together from pieces that join in every way Japanese text meets: flags and lone
// indicators, selectors, marks, skin tones, joiners, keycaps, jamo, CR and LF. Each text's count is
// the sum of its characters' counts, each character is cut out whole, and each character's own
// set holds it alone, inside the text, at the text's start and at its end.
TEST(CheckSeikiTest, EveryCharacterIsItsOwnSetInsideALongerText)
{
    const QStringList pieces = QString::fromUtf16(
        u"東 京 葛 飾 の カ か ら ー 、 （ A 1 - \\ 葛\U000E0100 辻\U000E0100 神\uFE00 𠮟 𠮷 ｶ ﾞ ﾊ ﾟ \u3099 \u309A "
        u"👍 🏽 \u200D 👨 👩 \uFE0F \u20E3 🇯 🇵 🇺 🇸 ★ ♪ ❤ © ™ ⚽ 〽 ⛿ \u0AFF क \u0903 ᄀ ᅡ 한 \r \n")
                                    .split(u' ');
    auto check = [](const char16_t* op, const QString& text, const QString& set) {
        return CE65_CheckSeiki(QString::fromUtf16(op), text, set).CheckString();
    };
    quint32 state = 84;
    for (int n = 0; n < 3000; ++n) {
        QString text;
        state = state * 1103515245u + 12345u;
        for (quint32 k = 1 + (state >> 16) % 12; k > 0; --k) {
            state = state * 1103515245u + 12345u;
            text += pieces[(state >> 16) % quint32(pieces.size())];
        }
        SCOPED_TRACE(text.toStdString());
        const QStringList characters = Characters(text);
        ASSERT_EQ(characters.join(QString()), text);
        EXPECT_EQ(CountCharacters(text, true), characters.size());
        QString wholeSet;
        bool syntaxJoined = false;
        qsizetype start = 0;
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const QString& c = characters[i];
            const qsizetype end = start + c.size();
            EXPECT_EQ(CountCharacters(c, true), 1) << c;
            EXPECT_EQ(MidCharacters(text, int(i), 1), c);
            // "-" and "\\" are the set's syntax: written in a set, they stand alone.
            const QString set = c == u"-" || c == u"\\" ? u'\\' + c : c;
            wholeSet += set;
            if (c.size() > 1 && (c.startsWith(u'-') || c.startsWith(u'\\'))) {
                syntaxJoined = true;
                start = end;
                continue;
            }
            EXPECT_TRUE(check(u"と等しい", c, set)) << c;
            EXPECT_FALSE(check(u"と異なる", c, set)) << c;
            EXPECT_TRUE(check(u"を含む", text, set)) << c;
            EXPECT_TRUE(check(u"で始まる", text.sliced(start), set)) << c;
            EXPECT_TRUE(check(u"で終わる", text.left(end), set)) << c;
            start = end;
        }
        if (!syntaxJoined) {
            EXPECT_TRUE(check(u"のみで構成される", text, wholeSet));
        }
    }
}

} // namespace
