#include "platform/SheetCellText.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using namespace SheetCellText;

TEST(SheetCellText, GeneralShowsFifteenSignificantDigitsWithoutTrailingZeros)
{
    const struct { double value; const char* text; } cases[] = {
        {0, "0"}, {-0.0, "0"}, {1.5, "1.5"}, {-2.50, "-2.5"}, {100, "100"}, {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"}, {12345678901234.5, "12345678901234.5"},
        {123456789012345678.0, "1.23456789012346E+17"}, {1e-10, "1E-10"}, {0.000123, "0.000123"},
        {2.0 / 3 * 1e6, "666666.666666667"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(General(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(SheetCellText, DatesAndTimesAsTheJapaneseLocaleShowsThem)
{
    const double jan5 = 45296;             // 2024/1/5, a Friday
    const double at1305 = 13.0 / 24 + 5.0 / 1440;
    const struct { double serial; QString code; bool date1904; const char* text; } cases[] = {
        {jan5, BuiltInFormat(14), false, "2024/1/5"},
        {jan5 + at1305, BuiltInFormat(22), false, "2024/1/5 13:05"},
        {at1305, BuiltInFormat(20), false, "13:05"},
        {at1305, BuiltInFormat(21), false, "13:05:00"},
        {at1305, BuiltInFormat(18), false, "1:05 PM"},
        {jan5, BuiltInFormat(31), false, "2024年1月5日"},
        {jan5, BuiltInFormat(28), false, "令和6年1月5日"},
        {jan5, BuiltInFormat(27), false, "R6.1.5"},
        {jan5, BuiltInFormat(57), false, "R6.1.5"},
        {32000, BuiltInFormat(28), false, "昭和62年8月11日"},
        {at1305, BuiltInFormat(32), false, "13時05分"},
        {jan5, BuiltInFormat(15), false, "5-Jan-24"},
        {60, BuiltInFormat(14), false, "1900/2/29"},  // the 1900 system's fictitious day
        {61, BuiltInFormat(14), false, "1900/3/1"},
        {1, BuiltInFormat(14), false, "1900/1/1"},
        {0, BuiltInFormat(14), true, "1904/1/1"},
        {jan5 + 0.99999999, BuiltInFormat(14), false, "2024/1/6"}, // rounds to the next second, next day
        {jan5, "yyyy/mm/dd (aaa)", false, "2024/01/05 (金)"},
        {jan5, "dddd, mmmm d", false, "Friday, January 5"},
        {1.5 + 30.0 / 1440, "[h]:mm", false, "36:30"},
        {at1305 + 7.0 / 86400, "mm:ss", false, "05:07"},
        {at1305, "h\"h\"m\"m\"", false, "13h5m"},
        {-1, BuiltInFormat(14), false, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.serial, c.code, c.date1904), QString::fromUtf8(c.text)) << c.code.toStdString();

    double serial = 0;
    ASSERT_TRUE(IsoToSerial("2024-01-05T13:05:00", false, &serial));
    EXPECT_EQ(Format(serial, BuiltInFormat(22), false), "2024/1/5 13:05");
    EXPECT_FALSE(IsoToSerial("5 January", false, &serial));
}

TEST(SheetCellText, SimpleNumberFormatsAndWhatIsADate)
{
    const struct { double value; QString code; const char* text; } cases[] = {
        {1.5, BuiltInFormat(2), "1.50"},
        {1234567, BuiltInFormat(3), "1,234,567"},
        {-1234.5, BuiltInFormat(4), "-1,234.50"},
        {0.256, BuiltInFormat(9), "26%"},
        {-1234.5, BuiltInFormat(39), "(1,234.50)"},
        {1234, BuiltInFormat(5), "¥1,234"},
        {0.5, "#.00", ".50"},
        {7, "000", "007"},
        {1.5, "0.0\"kg\"", "1.5kg"},
        {1234.5, BuiltInFormat(11), "1234.5"}, // scientific falls back to General
        {1.25, BuiltInFormat(49), "1.25"},
        {3, "[Red]0.00", "3.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.code, false), QString::fromUtf8(c.text)) << c.code.toStdString();

    for (const char* date : {"yyyy/m/d", "[h]:mm", "h", "[$-411]ge.m.d", "m\"月\"d\"日\""})
        EXPECT_TRUE(IsDateFormat(QString::fromUtf8(date))) << date;
    for (const char* number : {"General", "0.00E+00", "\"y\"0", "[Red]0.00", "@", "#,##0;[Red]-#,##0"})
        EXPECT_FALSE(IsDateFormat(QString::fromUtf8(number))) << number;

    EXPECT_EQ(DecodeEscapes("a_x000D_b_x005F_x000D_"), QString("a\rb_x000D_"));
}
