#include "platform/SheetCellText.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

using namespace SheetCellText;

// General shows at most eleven characters besides the sign, rounding the number or going
// scientific; a whole number of up to fifteen digits is written whole.
TEST(SheetCellText, GeneralShowsElevenCharactersAndWholeNumbersWhole)
{
    const struct { double value; const char* text; } cases[] = {
        {0, "0"}, {-0.0, "0"}, {1.5, "1.5"}, {-2.50, "-2.5"}, {100, "100"}, {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333"}, {-1.0 / 3, "-0.333333333"}, {2.0 / 3, "0.666666667"},
        {12345678.9012, "12345678.9"}, {3.14159265358979, "3.141592654"}, {2.0 / 3 * 1e6, "666666.6667"},
        {1234567890.5, "1234567891"}, {12345678901.5, "12345678902"}, // eleven digits, no room for a point
        {99999999999.7, "1E+11"},                                        // rounds up past eleven digits
        {123456789012.5, "1.23457E+11"}, {12345678901234.5, "1.23457E+13"},
        {4901234567894, "4901234567894"}, {-4901234567894, "-4901234567894"}, {999999999999999, "999999999999999"},
        {1e15, "1E+15"}, {123456789012345678.0, "1.23457E+17"}, {1.23456789e100, "1.2346E+100"},
        {0.000123, "0.000123"}, {0.000123456789, "0.000123457"}, {0.0000123, "0.0000123"},
        {0.0000123456789, "1.23457E-05"}, // fixed would keep fewer digits than scientific
        {1.234E-9, "1.234E-09"}, {1e-10, "1E-10"}, {5E-324, "4.9407E-324"},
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
        {1234, BuiltInFormat(5), "¥1,234"},
        {0.5, "#.00", ".50"},
        {7, "000", "007"},
        {1.5, "0.0\"kg\"", "1.5kg"},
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

// The built-in formats whose codes depend on the locale, as a Japanese desktop defines them: the
// minus stays a minus, yen in front.
TEST(SheetCellText, BuiltInFormatsOfTheJapaneseLocale)
{
    const struct { int id; double value; const char* text; } cases[] = {
        {5, -1234, "¥-1,234"},     {6, -1234, "¥-1,234"},         {7, -1234.5, "¥-1,234.50"}, {8, 1234.5, "¥1,234.50"},
        {37, -1234, "-1,234"},     {37, 1234, "1,234"},           {38, -1234, "-1,234"},      {38, 0, "0"},
        {39, -1234.5, "-1,234.50"}, {39, 1234.5, "1,234.50"},     {40, -1234.5, "-1,234.50"}, {40, 1234.5, "1,234.50"},
        {41, -1234, " -1,234 "},   {42, 1234, " ¥1,234 "},        {43, 0, " -   "},          {44, -1234.5, " ¥-1,234.50 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, BuiltInFormat(c.id), false), QString::fromUtf8(c.text)) << c.id << " " << c.value;
}

TEST(SheetCellText, ScientificFormats)
{
    const struct { double value; QString code; const char* text; } cases[] = {
        {12345, BuiltInFormat(11), "1.23E+04"},
        {0.00012345, "0.00E+00", "1.23E-04"},
        {-12345, "0.00E+00", "-1.23E+04"},
        {0, "0.00E+00", "0.00E+00"},
        {-0.0, "0.00E+00", "0.00E+00"},
        {9.996, "0.00E+00", "1.00E+01"},      // the rounding carries into the exponent
        {1E+308, "0.00E+00", "1.00E+308"},    // the exponent grows past its two places
        {5E-324, "0.00E+00", "4.94E-324"},
        {123456, "0.0E-00", "1.2E05"},        // E- shows no plus
        {0.000123, "0.0E-00", "1.2E-04"},
        {1200, "0.##E+00", "1.2E+03"},
        {1000, "0.##E+00", "1.E+03"},
        {12345, "0.0e+0", "1.2e+4"},
        {12345, BuiltInFormat(48), "12.3E+3"}, // engineering: exponents in threes
        {1234567, "##0.0E+0", "1.2E+6"},
        {0.0123, "##0.0E+0", "12.3E-3"},
        {0.5, "##0.0E+0", "500.0E-3"},
        {999.96, "##0.0E+0", "1.0E+3"},
        {12345, "\"x\"0.00E+00\" m\"", "x1.23E+04 m"},
        {12, "0\"E+\"", "12E+"},             // quoted and escaped E+ are text
        {12, "0\\E+", "12E+"},
        {-1234, "0.00E+00;(0.00E+00);\"zero\";@", "(1.23E+03)"},
        {0, "0.00E+00;(0.00E+00);\"zero\";@", "zero"},
        {5, "0.00E+00;(0.00E+00);\"zero\";@", "5.00E+00"},
        {-5, "0.00E+00;;", ""},                // an empty section hides the number
        {0, "0.00E+00;;", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.code, false), QString::fromUtf8(c.text)) << c.value << " " << c.code.toStdString();
}

TEST(SheetCellText, FractionFormats)
{
    const double pi = 3.14159265358979;
    const struct { double value; QString code; const char* text; } cases[] = {
        {1.5, BuiltInFormat(12), "1 1/2"},
        {0.75, "# ?/?", " 3/4"},             // no whole part: its room stays
        {-1.5, "# ?/?", "-1 1/2"},
        {pi, "# ?/?", "3 1/7"},
        {pi, BuiltInFormat(13), "3 14/99"},
        {1.0 / 3, "# ?\?/?\?", "  1/3 "},      // numerator to the right, denominator to the left
        {5.25, "# ?\?\?/?\?\?", "5   1/4  "},
        {0.3, "# ?/?", " 2/7"},               // nearest, not the first digits
        {2, "# ?/?", "2    "},               // a whole number keeps the fraction's room blank
        {0.999, "# ?/?", "1    "},
        {0, "# ?/?", "0    "},
        {-0.0, "# ?/?", "0    "},
        {0.5, "# ?/8", " 4/8"},              // a fixed denominator is not reduced
        {1.3, "# ?/8", "1 2/8"},
        {0.5, "# ?/10", " 5/10"},
        {1.5, "?/?", "3/2"},                 // no whole part: it goes into the numerator
        {1.5, "0 0/0\"kg\"", "1 1/2kg"},
        {1E+308, "# ?/?", "1E+308"},           // beyond the cell's 15 digits
        {-1.5, "# ?/?;(# ?/?)", "(1 1/2)"},
        {1234.5, "#,##0 ?/?", "1,234 1/2"},   // the whole part grouped as the code asks
        {-1234567.25, "#,##0 ?/?", "-1,234,567 1/4"},
        {1234, "#,##0 ?/?", "1,234    "},
        {0.5, "#,##0 ?/?", "0 1/2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.code, false), QString::fromUtf8(c.text)) << c.value << " " << c.code.toStdString();
    EXPECT_FALSE(IsDateFormat("# ?/?"));
    EXPECT_FALSE(IsDateFormat("##0.0E+0"));
}

// Every family of format codes through the engine alone: a cell holds a number, or a text where
// `text` is set. Each row is what the spreadsheet shows for that cell.
TEST(SheetCellText, FormatFamiliesAsTheSpreadsheetShowsThem)
{
    const double jan5 = 45296, dec25 = 45651, may1st2019 = 43586, at1305 = 13.0 / 24 + 5.0 / 1440;
    const struct {
        const char* code;
        double number;
        const char* text;
        const char* shown;
    } cases[] = {
        // already right before: General, digits, dates, scientific, fractions, colours
        {"General", 1234.5, nullptr, "1234.5"},
        {"#,##0.00", -1234.5, nullptr, "-1,234.50"},
        {"yyyy/m/d h:mm", jan5 + at1305, nullptr, "2024/1/5 13:05"},
        {"0.00E+00", 12345, nullptr, "1.23E+04"},
        {"# ?/?", 1.5, nullptr, "1 1/2"},
        {"[Color10]#,##0;[赤]-#,##0", -5, nullptr, "-5"},
        // thousands scaling by trailing commas
        {"#,##0,", 1234567, nullptr, "1,235"},
        {"#,##0,\"千\"", 1234567, nullptr, "1,235千"},
        {"0.0,,\"百万\"", 123456789, nullptr, "123.5百万"},
        {"#,##0,,", 999999, nullptr, "1"},
        {"0,", 499, nullptr, "0"},
        // currency symbols and locales
        {"[$¥-411]#,##0", 1234, nullptr, "¥1,234"},
        {"[$¥-411]#,##0", -1234, nullptr, "-¥1,234"},
        {"[$€-2] #,##0.00", 1234.5, nullptr, "€ 1,234.50"},
        {"[$-411]General", 0.5, nullptr, "0.5"},
        {"mmm d, dddd", jan5, nullptr, "Jan 5, Friday"},
        {"[$-411]mmmm d\"日\" dddd", jan5, nullptr, "1月 5日 金曜日"},
        {"[$-411]h:mm AM/PM", at1305, nullptr, "1:05 午後"},
        {"[$-F800]dddd, mmmm dd, yyyy", jan5, nullptr, "2024年1月5日"},
        {"[$-F400]h:mm:ss AM/PM", at1305, nullptr, "13:05:00"},
        // conditions and the section they choose
        {"[<0]\"neg\";\"pos\"", -3, nullptr, "neg"},
        {"[<0]\"neg\";\"pos\"", 3, nullptr, "pos"},
        {"[<0]\"▲\"#,##0;#,##0", -1234, nullptr, "▲1,234"},
        {"[>=1000]#,##0,\"千\";0", 1234567, nullptr, "1,235千"},
        {"[>=1000]#,##0,\"千\";0", -5, nullptr, "-5"},
        {"[>100]\"big\";[>10]\"mid\";\"small\"", 500, nullptr, "big"},
        {"[>100]\"big\";[>10]\"mid\";\"small\"", 50, nullptr, "mid"},
        {"[>100]\"big\";[>10]\"mid\";\"small\"", 5, nullptr, "small"},
        {"[Red][<=100]0;[Blue][>100]0", -5, nullptr, "-5"},
        {"[>0]0;[<0]\"minus \"0;\"zero\"", -5, nullptr, "minus 5"},
        {"[>0]0;[<0]\"minus \"0;\"zero\"", 0, nullptr, "zero"},
        // default sections and the text section
        {"0;\"neg \"0;\"zero\";\"text: \"@", -2, nullptr, "neg 2"},
        {"0;\"neg \"0;\"zero\";\"text: \"@", 0, nullptr, "zero"},
        {"0;\"neg \"0;\"zero\";\"text: \"@", 0, "abc", "text: abc"},
        {"@\" 様\"", 0, "山田", "山田 様"},
        {"@\" 様\"", 5, nullptr, "5"},
        {"0;0;0;\"「\"@\"」\"", 0, "text", "「text」"},
        {"0;0;0;", 0, "hidden", ""},
        {"0.00", 0, "as is", "as is"},
        {"_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ", 1234, nullptr, " ¥1,234 "},
        {"_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"?\?_ ;_ @_ ", 0, nullptr, " -   "}, // ? holds a blank
        {"?0.0", 5, nullptr, " 5.0"},
        {"_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ", 0, "x", " x "},
        // Japanese numerals
        {"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\"", jan5, nullptr, "令和六年一月五日"},
        {"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\"", dec25, nullptr, "令和六年十二月二十五日"},
        {"[DBNum2][$-411]ggge\"年\"m\"月\"d\"日\"", jan5, nullptr, "令和六年壱月伍日"},
        {"[DBNum3][$-411]ggge\"年\"m\"月\"d\"日\"", dec25, nullptr, "令和６年１２月２５日"},
        {"[DBNum1]yyyy\"年\"mm\"月\"", jan5, nullptr, "二〇二四年〇一月"},
        {"[DBNum1][$-411]General", 1234, nullptr, "千二百三十四"},
        {"[DBNum1][$-411]General", 120305.5, nullptr, "十二万三百五.五"},
        {"[DBNum1][$-411]General", 0, nullptr, "〇"},
        {"[DBNum2][$-411]General", 11000, nullptr, "壱萬壱阡"},
        {"[DBNum1][$-411]#,##0", 12345, nullptr, "一二,三四五"},
        {"[DBNum3]0", 123, nullptr, "１２３"},
        {"[DBNum3][$-411]#,##0\"円\"", 123456, nullptr, "１２３,４５６円"},
        {"[DBNum1]0\"万\"0000", 12345, nullptr, "一万二三四五"},
        // literals between digit placeholders stay where they stand; integer digits fill the
        // placeholders from the right, the leftmost taking what is left over
        {"000-0000", 1234567, nullptr, "123-4567"},
        {"000\\-0000", 1234567, nullptr, "123-4567"},
        {"000\"-\"0000", 1234567, nullptr, "123-4567"},
        {"000-0000", 12, nullptr, "000-0012"},
        {"000-0000", 123456789, nullptr, "12345-6789"},
        {"000-0000", -1234567, nullptr, "-123-4567"},
        {"###-####", 12, nullptr, "-12"},
        {"000-0000-0000", 9012345678, nullptr, "090-1234-5678"},
        {"0000\"年\"00\"月\"00\"日\"", 20240105, nullptr, "2024年01月05日"},
        {"0\"万\"0000", 12345, nullptr, "1万2345"},
        {"0\"万\"0000", 123456789, nullptr, "12345万6789"},
        {"#\"万\"0000", 5, nullptr, "万0005"},
        {"00:00", 1234, nullptr, "12:34"},
        {"(000) 000", 12345, nullptr, "(012) 345"},
        {"0.0-0", 1.25, nullptr, "1.2-5"},
        {"#,##0\"円\"/\"個\"", 1234, nullptr, "1,234円/個"},
        {"[<=999]000;[<=9999]000-00;000-0000", 1234, nullptr, "012-34"},
        {"[<=999]000;[<=9999]000-00;000-0000", 12, nullptr, "012"},
        {"[<=999]000;[<=9999]000-00;000-0000", 1234567, nullptr, "123-4567"},
        {"[<=99999999]####-####;(00) ####-####", 312345678, nullptr, "(03) 1234-5678"},
        {"[<=99999999]####-####;(00) ####-####", 12345678, nullptr, "1234-5678"},
        {"[>=10000]0!.0,\"万円\";0\"円\"", 123456, nullptr, "12.3万円"},
        {"[>=10000]0!.0,\"万円\";0\"円\"", 9800, nullptr, "9800円"},
        // General within eleven characters, whole numbers of up to fifteen digits whole
        {"General", 1.0 / 3, nullptr, "0.333333333"},
        {"General", 4901234567894, nullptr, "4901234567894"},
        // rounding on the decimal digits a cell keeps, half away from zero
        {"0.00", 1.005, nullptr, "1.01"},
        {"0.00", 2.675, nullptr, "2.68"},
        {"0.00", 0.125, nullptr, "0.13"},
        {"0.00", -2.675, nullptr, "-2.68"},
        {"#,##0.00", 1.255, nullptr, "1.26"},
        {"0%", 0.285, nullptr, "29%"},
        {"#,##0.0,", 1450, nullptr, "1.5"},
        {"0.00", 9.995, nullptr, "10.00"},
        {"0.0?", 1.5, nullptr, "1.5 "},
        {"0.0#", 1.5, nullptr, "1.5"},
        {"0", 1E+20, nullptr, "100000000000000000000"},
        // a negative number that rounds to zero keeps its minus
        {"0.00", -0.001, nullptr, "-0.00"},
        {"0", -0.4, nullptr, "-0"},
        {"#,##0", -0.4, nullptr, "-0"},
        {"0;(0)", -0.4, nullptr, "(0)"},
        // the first year of an era
        {"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\"", may1st2019, nullptr, "令和元年5月1日"},
        {"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\"", 32516, nullptr, "平成元年1月8日"},
        {"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\"", may1st2019 + 366, nullptr, "令和2年5月1日"},
        {"[$-411]ggge\"年\"m\"月\"d\"日\"", may1st2019, nullptr, "令和1年5月1日"},
        // a locale id with its digits and calendar: Latin digits in the era calendar (as
        // LibreOffice writes its era formats) and in the Gregorian one
        {"[$-1030411]ggge\\年m\\月d\\日", may1st2019, nullptr, "令和1年5月1日"},
        {"[$-1030411]ggge\\年m\\月d\\日", may1st2019 - 1, nullptr, "平成31年4月30日"},
        {"[$-1030411]ge\\.m\\.d", 32515, nullptr, "S64.1.7"},
        {"[$-1010411]yyyy/m/d", jan5, nullptr, "2024/1/5"},
        // its Japanese numerals, as [DBNum1], [DBNum2] and [DBNum3] show them
        {"[$-1B000411]General", 1234, nullptr, "千二百三十四"},
        {"[$-1C000411]General", 1234, nullptr, "壱阡弐百参拾四"},
        {"[$-1D000411]#,##0", 1234, nullptr, "１,２３４"},
        {"[$-1B030411]ggge\\年m\\月d\\日", jan5, nullptr, "令和六年一月五日"},
        {"[$-1D030411]ge\\.m\\.d", jan5, nullptr, "R６.１.５"},
        {"[$-1010411]#,##0", 1234.5, nullptr, "1,235"},
        {"[$-409]d-mmm-yy", jan5, nullptr, "5-Jan-24"},
        {"[$€-407] #,##0.00", 1234.5, nullptr, "€ 1,234.50"},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        bool rendered = false;
        const QString shown = c.text ? FormatText(QString::fromUtf8(c.text), code, &rendered)
                                     : Format(c.number, code, false, &rendered);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.code << " " << c.number;
        EXPECT_TRUE(rendered) << c.code;
    }
}

// Of the codes that cannot be shown, those whose digits or calendar the engine does not know
// (a locale id's top byte other than 0 or 1, its next byte other than 0, 1 or the era calendar
// of Japanese, a year field of the era calendar) are refused: General would show another value.
TEST(SheetCellText, UnknownDigitsAndCalendarsAreRefused)
{
    const struct {
        const char* code;
        bool refused;
    } cases[] = {{"[$-D07041E]0", true},         {"[$-2000401]#,##0", true},   {"[$-1060401]yyyy/m/d", true},
                 {"[$-1030409]ggge/m/d", true},  {"[$-1030411]yyyy/m/d", true}, {"[$-1B000409]0", true},
                 {"[$-1E000411]0", true},        {"[$-1B060411]yyyy/m/d", true}, {"[$-1B030411]yyyy", true},
                 {"[$-1B000411]0", false},       {"[$-1D030411]ggge", false},
                 {"[$-1060401]0", false},        {"[$-1030411]ge.m.d", false}, {"[$-411]ggge", false},
                 {"[$-407]d. mmmm yyyy", false}, {"[Blink]0.00", false},       {"General", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Refuses(QString::fromUtf8(c.code)), c.refused) << c.code;
    }
}

// A code with a part the engine cannot show leaves the value in General (a text as it is) and
// says so, so that the reader can name the code in the trace log. A section whose digits have
// no shape is found only when a number goes through it.
TEST(SheetCellText, UnrenderableCodesFallBackToGeneral)
{
    const struct {
        const char* code;
        bool textToo;
    } cases[] = {{"[Blink]0.00", true}, {"0;0;0;@;0", true}, {"[>1]0;[>2]0;[>3]0", true}, {"\"unclosed 0", true},
                 {"[Red 0", true},      {"[DBNum4]0", true}, {"[<abc]0", true},           {"E+00", false},
                 {"#/", false},
                 // letters the spreadsheet shows only quoted, dates in a locale without its names
                 {"0 kg", false}, {"yyyy-mm-ddThh:mm", false}, {"bbbb/m/d", false},
                 {"[$-407]d. mmmm yyyy", true}, {"[$-de-DE]mmmm", true}, {"[$-D07041E]0", true}};
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        bool rendered = true;
        EXPECT_EQ(Format(1234.5, code, false, &rendered), "1234.5") << c.code;
        EXPECT_FALSE(rendered) << c.code;
        rendered = true;
        EXPECT_EQ(FormatText("text", code, &rendered), "text") << c.code;
        EXPECT_EQ(rendered, !c.textToo) << c.code;
    }
}
