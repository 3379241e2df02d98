/*
 * Checks the small text and number helpers against fixed inputs, edge cases included.
 */
#include "core/NumberFormat.h"
#include "core/TextUtility.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TextUtility, StripQuotesRemovesOneOfEach)
{
    // Each end loses at most one quote, and a lone quote is not counted for both ends: three
    // quotes leave one, one leaves nothing.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"\"a b\"", "a b"}, {"\"", ""}, {"", ""}, {"\"\"\"", "\""}, {"a\"", "a"}, {"\"a", "a"}, {"a\"b", "a\"b"}};
    for (const auto& c : cases)
        EXPECT_EQ(StripQuotes(c.in), QString(c.out)) << c.in;
}

TEST(TextUtility, LineBreakHelpers)
{
    // CR LF is one break but LF CR is two, hence the doubled mark before the e.
    EXPECT_EQ(ReplaceLineBreaks("a\r\nb\rc\nd\n\re", "￥ｎ"), QStringLiteral("a￥ｎb￥ｎc￥ｎd￥ｎ￥ｎe"));
    EXPECT_EQ(ReplaceLineBreaks("", "x"), "");
    // Of the two backslashes before the second n only the nearer one joins it; the other stays, as
    // does the one at the end.
    EXPECT_EQ(ReplaceNewLineMark("a\\nb\\\\n\\"), "a\r\nb\\\r\n\\");
}

TEST(NumberFormat, FormatThousands)
{
    // The sign does not count as a digit, so -123 gets no comma.
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
                 {-123, "-123"}, {100000000000LL, "100,000,000,000"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatThousands(c.n), QString(c.text)) << c.n;
}

TEST(NumberFormat, AppendNumberWritesWhatQStringNumberWrites)
{
    // The smallest qint64 has no positive counterpart, so negating it before writing the digits
    // would overflow.
    for (qint64 n : {qint64(0), qint64(7), qint64(-7), qint64(1000), qint64(-2147483648LL),
                     std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        QString out = QStringLiteral("x");
        AppendNumber(out, n);
        EXPECT_EQ(out, QStringLiteral("x") + QString::number(n)) << n;
    }
}
