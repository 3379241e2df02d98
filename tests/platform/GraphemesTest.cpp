#include "platform/Graphemes.h"
#include "tests/support/GraphemeBreakCases.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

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
    QString note, fault;
    const QList<CGraphemeBreakCase> cases =
        GraphemeCasesForThisIcu({other, TestDataPath(QStringLiteral("none.txt"))}, &note, &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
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

// A file of this ICU's version is taken only with all its cases: one without case lines, one cut
// short or one with a line that is no case is a fault, never a pass that checked nothing, and the
// files after it are not looked at.
TEST(Graphemes, ATestFileOfThisVersionMustHoldItsCases)
{
    QFile real(GraphemeBreakTestFiles().first());
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(real.readAll()).split(u'\n');
    const QString head = QStringLiteral("# GraphemeBreakTest-%1.txt\n").arg(IcuUnicodeVersion());
    const QString firstCases = lines.mid(0, 40).filter(QRegularExpression(QStringLiteral("^÷"))).join(u'\n') + u'\n';
    const struct {
        const char* name;
        QString text;
        const char* fault;
    } cases[] = {
        {"comments only", head + QStringLiteral("# Lines: 0\n#\n# EOF\n"), "holds no case"},
        {"cut short", head + firstCases, "does not say how many"},
        {"fewer than it says", head + firstCases + QStringLiteral("# Lines: 602\n# EOF\n"), "and says 602"},
        {"a line that is no case", head + firstCases + QStringLiteral("÷ 0041 × ÷\n# Lines: 1\n"), "is no case"},
        {"whole", head + firstCases + QStringLiteral("# Lines: %1\n# EOF\n").arg(firstCases.count(u'\n')), ""},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("GraphemeBreakTest.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.toUtf8());
        file.close();
        QString note, fault;
        GraphemeCasesForThisIcu({path, GraphemeBreakTestFiles().first()}, &note, &fault);
        EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        EXPECT_EQ(fault.isEmpty(), *c.fault == 0) << fault.toStdString();
        EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << fault.toStdString();
    }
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

// A search checks each match by where characters end, walking the text once: in a long run of
// flags every match of 🇯🇵 falls between two flags' halves. Each search gives what a check of each
// match against a whole walk gives, from every kind of start.
TEST(Graphemes, IndexOfMatchesOnlyWholeCharactersInLongRuns)
{
    QString flags;
    for (int i = 0; i < 600; ++i)
        flags += i == 400 ? u"🇯🇵"_qs : u"🇵🇯"_qs;
    const QString marks = u"か\u3099"_qs.repeated(300) + u"か"_qs + u"か\u3099"_qs.repeated(5);
    const QString mixed = u"商品🇵🇯🇵"_qs + u"ｶﾞ"_qs.repeated(40) + u"🇯🇵名ｶ"_qs;
    const struct {
        QString text;
        QList<QString> parts;
    } cases[] = {
        {flags, {u"🇯🇵"_qs, u"🇵🇯"_qs, u"🇯🇵🇵"_qs, u"🇵🇯🇯🇵"_qs, u"🇯"_qs, u""_qs}},
        {marks, {u"か"_qs, u"か\u3099"_qs, u"\u3099か"_qs, u"か\u3099か"_qs}},
        {mixed, {u"ｶ"_qs, u"ｶﾞ"_qs, u"🇯🇵"_qs, u"🇵🇯"_qs, u"ﾞｶ"_qs, u"名ｶ"_qs}},
    };
    for (const auto& c : cases) {
        QList<bool> boundary(c.text.size() + 1, false);
        boundary[0] = true;
        CGraphemes::ForEach(c.text, [&](qsizetype, qsizetype end) { return boundary[end] = true; });
        for (const QString& part : c.parts)
            for (const qsizetype from : {qsizetype(0), qsizetype(1), qsizetype(3), c.text.size() / 2, c.text.size() - 1}) {
                qsizetype expected = -1;
                for (qsizetype at = c.text.indexOf(part, from); at >= 0 && expected < 0; at = c.text.indexOf(part, at + 1))
                    if (boundary[at] && boundary[at + part.size()])
                        expected = at;
                EXPECT_EQ(CGraphemes::IndexOf(c.text, part, from), expected) << part.toStdString() << " from " << from;
            }
    }
}

// Texts in Unicode's composed form come back as themselves, without a copy; others composed, also
// where the composed text is longer or marks change order.
TEST(Graphemes, ComposedGivesTheNfcText)
{
    const struct {
        QString text;
        QString composed;
    } cases[] = {
        {u""_qs, u""_qs},
        {u"ガラスペン ｶﾞｽ 葛\U000E0100 👍🏽 🇯🇵 ➀ Å 神\uFA19"_qs, u"ガラスペン ｶﾞｽ 葛\U000E0100 👍🏽 🇯🇵 ➀ Å 神\uFA19"_qs},
        {u"カ\u3099ラスヘ\u309Aン"_qs, u"ガラスペン"_qs},
        {u"ｶ\u3099"_qs, u"ｶ\u3099"_qs}, // nothing to compose with
        {u"e\u0301t\u00E9"_qs, u"\u00E9t\u00E9"_qs},
        {u"a\u0302\u0323"_qs, u"\u1EAD"_qs},
        {u"\u212B\u2126"_qs, u"\u00C5\u03A9"_qs}, // singletons: the Ångström and ohm signs
        // A compatibility ideograph is a kanji of its own, also among what is composed around it.
        {u"\uF91D\U0002F800カ\u3099\uFA19\u3099"_qs, u"\uF91D\U0002F800ガ\uFA19\u3099"_qs},
        {u"\u0344"_qs.repeated(20), u"\u0308\u0301"_qs.repeated(20)}, // longer than the text
        {u"\U0001D15E"_qs, u"\U0001D157\U0001D165"_qs},
        {QString(QChar(0xD842)) + u"か\u3099"_qs, QString(QChar(0xD842)) + u"が"_qs}, // a lone half stays
    };
    QString buffer;
    for (const auto& c : cases) {
        const QStringView composed = CGraphemes::Composed(c.text, buffer);
        EXPECT_EQ(composed, c.composed) << c.text.toStdString();
        EXPECT_TRUE(c.text == c.composed || composed.data() != c.text.constData()) << c.text.toStdString();
    }
    const QString plain = cases[1].text;
    EXPECT_EQ(CGraphemes::Composed(plain, buffer).data(), plain.constData());
}
