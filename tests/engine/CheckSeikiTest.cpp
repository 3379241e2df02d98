#include "engine/E65_CheckSeiki.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <ostream>

// Failure messages name the texts of a case.
static std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

namespace {

struct FormatCase {
    const char16_t* set;
    int result;
    const char16_t* inSet;    // every unit of this text is in the parsed set
    const char16_t* notInSet; // no unit of this text is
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
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.set));
        CE65_CheckSeiki seiki(QString::fromUtf16(c.set));
        EXPECT_EQ(seiki.CheckFormat(), c.result);
        for (const char16_t* p = c.inSet; *p; ++p)
            EXPECT_TRUE(seiki.IsInSet(*p)) << int(*p);
        for (const char16_t* p = c.notInSet; *p; ++p)
            EXPECT_FALSE(seiki.IsInSet(*p)) << int(*p);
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

TEST(CheckSeikiTest, MalformedSetIsUsedAsFarAsParsed)
{
    CE65_CheckSeiki a(QStringLiteral("と等しい"), QStringLiteral("a"), QStringLiteral("ab-"));
    EXPECT_TRUE(a.CheckString());
    CE65_CheckSeiki b(QStringLiteral("と等しい"), QStringLiteral("b"), QStringLiteral("ab-"));
    EXPECT_FALSE(b.CheckString());
}

TEST(CheckSeikiTest, CharactersOutsideTheBasicPlaneAreTwoUnits)
{
    const QString kanji = QString::fromUtf16(u"𠮷");
    CE65_CheckSeiki only(QStringLiteral("のみで構成される"), kanji + kanji, kanji);
    EXPECT_TRUE(only.CheckString());
    CE65_CheckSeiki equal(QStringLiteral("と等しい"), kanji, kanji);
    EXPECT_FALSE(equal.CheckString());
}

} // namespace
