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

} // namespace

// Every line of Unicode's own test file, alone and between stretches of plain text, so that the walk
// meets the line's joining code points only after characters it parted without the iterator.
TEST(Graphemes, AgreesWithUnicodesOwnTestFile)
{
    const QList<CGraphemeBreakCase> cases = ReadGraphemeBreakCases();
    ASSERT_GT(cases.size(), 500) << kGraphemeBreakTestFile << " cannot be read: install unicode-data";
    const QString before = QString::fromUtf16(u"商品\u0001"); // a control breaks on both sides
    const QString after = QString::fromUtf16(u"\u0001名");
    for (const CGraphemeBreakCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1").arg(c.line).toStdString());
        ExpectEnds(c.text, c.ends);
        QList<qsizetype> embedded = {1, 2, 3};
        for (qsizetype end : c.ends)
            embedded.append(end + before.size());
        embedded.append({embedded.last() + 1, embedded.last() + 2});
        ExpectEnds(before + c.text + after, embedded);
    }
}

// Characters of Japanese catalogue text: flags after the symbols that often precede them, variation
// selectors, kanji outside the basic plane, half-width and decomposed voiced kana, skin tones,
// joined emoji, keycaps.
TEST(Graphemes, JapaneseCatalogueCharacters)
{
    const QString jp = QString::fromUtf16(u"🇯🇵");
    QList<QStringList> cases;
    for (const QChar symbol : QString::fromUtf16(u"★♪♨©®™✈☎⚽〽❤"))
        cases.append({QString(symbol), jp});
    cases.append({
        {QString::fromUtf16(u"❤"), jp, QString::fromUtf16(u"🇺🇸")},
        {QString::fromUtf16(u"❤\uFE0F"), jp},
        {jp, QString::fromUtf16(u"🇺")}, // a third indicator has no partner
        {QString::fromUtf16(u"東"), QString::fromUtf16(u"葛\U000E0100"), QString::fromUtf16(u"飾")},
        {QString::fromUtf16(u"辻\U000E0100"), QString::fromUtf16(u"神\uFE00")},
        {QString::fromUtf16(u"𠮟"), QString::fromUtf16(u"𠮷"), QString::fromUtf16(u"野")},
        {QString::fromUtf16(u"ｶﾞ"), QString::fromUtf16(u"ｽ"), QString::fromUtf16(u"ﾊﾟ")},
        {QString::fromUtf16(u"か\u3099"), QString::fromUtf16(u"ら"), QString::fromUtf16(u"は\u309A")},
        {QString::fromUtf16(u"👍🏽"), QString::fromUtf16(u"👍🏿")},
        {QString::fromUtf16(u"👨\u200D👩\u200D👧"), QString::fromUtf16(u"家")},
        {QString::fromUtf16(u"1\uFE0F\u20E3"), QString::fromUtf16(u"#\uFE0F\u20E3")},
        {QString::fromUtf16(u"⛿\u0AFF"), QString::fromUtf16(u"★\u0903")}, // a mark and a spacing mark after symbols
        {QString::fromUtf16(u"\r\n"), QString::fromUtf16(u"\n"), QString::fromUtf16(u"\r")},
        {QString(QChar(0xD842)), QString::fromUtf16(u"𠮷"), QString(QChar(0xDFB7))}, // lone halves stand alone
    });
    // A long stretch of plain text, then characters that join (the plain stretch is looked at in parts).
    cases.append(QStringList(600, QStringLiteral("東")) + QStringList{QString::fromUtf16(u"か\u3099"), jp});
    for (const QStringList& characters : cases) {
        const QString text = characters.join(QString());
        SCOPED_TRACE(text.toStdString());
        QList<qsizetype> ends;
        for (const QString& c : characters)
            ends.append(ends.value(ends.size() - 1, 0) + c.size());
        ExpectEnds(text, ends);
    }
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
