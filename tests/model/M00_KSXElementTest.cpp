/*
 * Pins how texts become numbers, flags and word positions, and how those are written back,
 * including what unreadable text leaves behind.
 */
#include "model/M00_KSXElement.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

TEST(KSXElement, ValueEncodings)
{
    // Leading digits count and the rest is dropped; text without any gives 0, and 99999999999
    // stops at the largest int.
    const struct {
        QString text;
        int value;
    } ints[] = {{"12", 12}, {"12abc", 12}, {"abc", 0}, {"", 0}, {" -7", -7}, {"+3", 3}, {"99999999999", 2147483647}};
    for (const auto& c : ints)
        EXPECT_EQ(CM00_KSXElement::ReadInt(c.text), c.value) << c.text.toStdString();

    const struct {
        QString text;
        short value;
    } flags[] = {{"yes", 1}, {"no", 0}, {"YES", 5}, {"", 5}, {"yes ", 5}};
    for (const auto& c : flags) {
        // The preset 5 shows when ReadFlag leaves its argument untouched.
        short flag = 5;
        CM00_KSXElement::ReadFlag(c.text, flag);
        EXPECT_EQ(flag, c.value) << c.text.toStdString();
    }
    EXPECT_EQ(CM00_KSXElement::WriteFlag(1), "yes");
    EXPECT_EQ(CM00_KSXElement::WriteFlag(0), "no");
    EXPECT_EQ(CM00_KSXElement::WriteFlag(2), "");

    const QList<QString> words = {"med", "ave", "mode"};
    short code = 1;
    CM00_KSXElement::ReadChoice("mode", words, code);
    EXPECT_EQ(code, 2);
    CM00_KSXElement::ReadChoice("Mode", words, code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(CM00_KSXElement::WriteChoice(3, words), "");
}
