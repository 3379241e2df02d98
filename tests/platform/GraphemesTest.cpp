#include "platform/Graphemes.h"
#include "tests/support/GraphemeBreakCases.h"

#include <gtest/gtest.h>

namespace {

QList<qsizetype> Ends(QStringView text)
{
    QList<qsizetype> ends;
    CGraphemes walk(text);
    for (qsizetype end; (end = walk.Next()) >= 0;)
        ends.append(end);
    return ends;
}

bool SplitsAPair(QStringView text, qsizetype pos)
{
    return pos > 0 && pos < text.size() && text[pos - 1].isHighSurrogate() && text[pos].isLowSurrogate();
}

// Walks, counts, first and last characters of one text against the ends it must have.
void ExpectEnds(const QString& text, const QList<qsizetype>& ends)
{
    const QList<qsizetype> walked = Ends(text);
    EXPECT_EQ(walked, ends);
    EXPECT_EQ(CGraphemes::Count(text), ends.size());
    EXPECT_EQ(CGraphemes::LengthOf(text, 1), ends.value(0, 0));
    EXPECT_EQ(CGraphemes::LengthOf(text, 2), ends.value(1, text.size()));
    EXPECT_EQ(CGraphemes::LastStart(text), ends.size() > 1 ? ends[ends.size() - 2] : 0);
    for (qsizetype end : walked)
        EXPECT_FALSE(SplitsAPair(text, end)) << end;
}

// Every case, alone and between stretches of plain text, so that the walk meets the case's joining
// code points only after characters it parted without the iterator; also where each character
// ends, asked place by place.
void ExpectCases(const QList<CGraphemeBreakCase>& cases)
{
    const QString before = QString::fromUtf16(u"商品\u0001"); // a control breaks on both sides
    const QString after = QString::fromUtf16(u"\u0001名");
    for (const CGraphemeBreakCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(c.line).arg(c.text).toStdString());
        ExpectEnds(c.text, c.ends);
        QList<qsizetype> embedded = {1, 2, 3};
        for (qsizetype end : c.ends)
            embedded.append(end + before.size());
        embedded.append({embedded.last() + 1, embedded.last() + 2});
        ExpectEnds(before + c.text + after, embedded);
        for (qsizetype pos = 0; pos <= c.text.size(); ++pos)
            EXPECT_EQ(CGraphemes::IsBoundary(c.text, pos), pos == 0 || c.ends.contains(pos)) << pos;
        for (qsizetype i = 0, start = 0; i < c.ends.size(); start = c.ends[i++])
            for (qsizetype pos = start; pos < c.ends[i]; ++pos) {
                qsizetype first = -1, end = -1;
                if (!SplitsAPair(c.text, pos))
                    CGraphemes::CharacterAt(c.text, pos, &first, &end);
                EXPECT_TRUE(SplitsAPair(c.text, pos) || (first == start && end == c.ends[i])) << pos;
            }
    }
}

} // namespace

// Every line of Unicode's own test file of the version of the ICU linked; without one, the Japanese
// catalogue cases, and a note in the output says so.
TEST(Graphemes, AgreesWithUnicodesOwnTestFile)
{
    ExpectCases(GraphemeCasesForThisIcu());
}

// A file of another Unicode version is not held against this ICU: the Japanese cases are checked.
TEST(Graphemes, ATestFileOfAnotherUnicodeVersionLeavesTheJapaneseCases)
{
    const QString other = TestDataPath(QStringLiteral("unicode/GraphemeBreakTest-99.0.0.txt"));
    ASSERT_EQ(ReadGraphemeBreakFile(other).version, QStringLiteral("99.0.0"));
    QString note;
    const QList<CGraphemeBreakCase> cases = GraphemeCasesForThisIcu({other, TestDataPath(QStringLiteral("none.txt"))}, &note);
    EXPECT_TRUE(note.contains(QStringLiteral("Unicode 99.0.0"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("cannot be read"))) << note.toStdString();
    ASSERT_EQ(cases.size(), JapaneseCatalogueCases().size());
    EXPECT_EQ(cases.first().text, JapaneseCatalogueCases().first().text);
    ExpectCases(cases);

    // The copy that travels with the tests is of the version it names.
    EXPECT_EQ(ReadGraphemeBreakFile(GraphemeBreakTestFiles().first()).version, QStringLiteral("15.0.0"));
    EXPECT_TRUE(SameVersion(QStringLiteral("15.0"), QStringLiteral("15.0.0")));
    EXPECT_FALSE(SameVersion(QStringLiteral("15.1"), QStringLiteral("15.0.0")));
}

TEST(Graphemes, JapaneseCatalogueCharacters)
{
    ExpectCases(JapaneseCatalogueCases());
    EXPECT_EQ(CGraphemes::Count(u""), 0);
    EXPECT_EQ(CGraphemes::LastStart(u""), 0);
    EXPECT_EQ(CGraphemes::Base(QString::fromUtf16(u"葛\U000E0100")), U'葛');
    EXPECT_EQ(CGraphemes::Base(QString::fromUtf16(u"𠮷")), U'\U00020BB7');
}

// A walk inside another walk on the same thread gets its own iterator: neither disturbs the other.
TEST(Graphemes, NestedWalksKeepTheirPlaces)
{
    const QString outer = QString::fromUtf16(u"か\u3099き\u3099く\u3099");
    const QString inner = QString::fromUtf16(u"🇯🇵🇺🇸");
    CGraphemes walk(outer);
    QList<qsizetype> ends;
    for (qsizetype end; (end = walk.Next()) >= 0;) {
        ends.append(end);
        EXPECT_EQ(CGraphemes::Count(inner), 2);
    }
    EXPECT_EQ(ends, (QList<qsizetype>{2, 4, 6}));
}
