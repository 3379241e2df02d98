/*
 * Checks the escaping of tag text with one table of inputs and results for each direction, then
 * passes one function's result to the other to show what survives the round trip.
 */
#include "core/TagTextEscape.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

TEST(TagTextEscape, EscapeTable)
{
    // Spaces and tabs are marked only at the ends: the tab inside "a\tb" stays, while " \t " is
    // all edge and becomes ￥ｓ￥ｔ￥ｓ.
    const struct {
        QString in, out;
    } cases[] = {
        {"a<b", "a＜b"},
        {"＜", "￥＜"},
        {"￥", "￥￥"},
        {"<>\"&", "＜＞”＆"},
        {"＜＞”＆", "￥＜￥＞￥”￥＆"},
        {"\tx ", "￥ｔx￥ｓ"},
        {"a\tb", "a\tb"},
        {"  s\t", "￥ｓ￥ｓs￥ｔ"},
        {" \t ", "￥ｓ￥ｔ￥ｓ"},
        {"a\r\nb\rc\nd", "a￥ｎb￥ｎc￥ｎd"},
        {"\u3000x\u3000", "\u3000x\u3000"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeTagText(c.in), c.out) << c.in.toStdString();
}

TEST(TagTextEscape, UnescapeTable)
{
    // Pairs are read from the left: in ￥￥ｎ the first two make one ￥, so the ｎ left over is no line
    // break.
    const struct {
        QString in, out;
    } cases[] = {
        {"￥￥ｎ", "￥ｎ"},
        {"＆", "&"},
        {"￥＆", "＆"},
        {"￥￥＆", "￥&"},
        {"a￥ｎb", "a\r\nb"},
        {"￥ｓ￥ｔx", " \tx"},
        {"＜C xR=”%rc_no%”/＞", "<C xR=\"%rc_no%\"/>"},
        {"￥x", "￥x"},
        {"￥", "￥"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeTagText(c.in), c.out) << c.in.toStdString();
}

TEST(TagTextEscape, UnescapeReversesEscape)
{
    const QString texts[] = {
        "  two spaces and a tab\t",
        "￥ｎ is not a break; ￥＜ is not a bracket",
        "<C xF=\"%field_name%\">%field_data%<C /xF>",
        "line\r\nline ￥￥\r\n＜＞”＆￥ <>\"& end ",
        "￥ ",
        "\t",
    };
    for (const QString& t : texts)
        EXPECT_EQ(UnescapeTagText(EscapeTagText(t)), t) << t.toStdString();
    // CR, LF and CR LF share the mark ￥ｎ, so a lone CR or LF comes back as CR LF.
    EXPECT_EQ(UnescapeTagText(EscapeTagText("a\rb\nc")), "a\r\nb\r\nc");
}
