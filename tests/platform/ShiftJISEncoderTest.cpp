#include "platform/ShiftJISEncoder.h"
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <QString>

namespace {
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}
} // namespace

// The table-driven encoder writes exactly what a conversion of the whole text writes, for every
// UTF-16 unit, surrogate pairs and lone surrogates included, the first time and from its table.
// (In a row, the units also make characters of a base and many marks, and Hangul syllables.)
TEST(ShiftJISEncoder, AgreesWithTheWholeTextConversion)
{
    QString all;
    for (int u = 0; u < 0x10000; ++u)
        all.append(QChar(char16_t(u)));
    all += QString::fromUcs4(U"\U0001F600\U00020BB7") + QChar(0xD800) + QStringLiteral("①髙～￥\\~")
           + QString::fromUtf16(u"葛\U000E0100か\u3099");
    CTextEncoding::ShiftJISLosses expectedLosses;
    const QByteArray expected = CTextEncoding::EncodeShiftJIS(all, &expectedLosses);
    EXPECT_GT(expectedLosses.Characters(CTextEncoding::ShiftJISLoss::kReplaced).size(), 1000);
    EXPECT_FALSE(expectedLosses.Characters(CTextEncoding::ShiftJISLoss::kReduced).isEmpty());
    EXPECT_FALSE(expectedLosses.Characters(CTextEncoding::ShiftJISLoss::kChanged).isEmpty());

    CShiftJISEncoder encoder;
    for (int round = 0; round < 2; ++round) {
        QByteArray out("head");
        CTextEncoding::ShiftJISLosses losses;
        encoder.Encode(all, out, &losses);
        EXPECT_EQ(out, QByteArray("head") + expected) << round;
        EXPECT_EQ(losses.items, expectedLosses.items) << round;
    }
    QByteArray out;
    encoder.Encode(QStringView(), out, nullptr);
    EXPECT_TRUE(out.isEmpty());
}

// A character goes whole: in its composed form where that has a Shift-JIS form; without what
// shows nothing and without marks that have no form; a blank as a space and a voiced mark in its
// spacing form; else as one "?". Both encoders, alone and amid text (after a line end, so that a
// mark without a base stays one).
TEST(ShiftJISEncoder, WritesEachCharacterWholeOrAsOneQuestionMark)
{
    const struct {
        QString text;
        QByteArray bytes;
        QStringList replaced, reduced, changed;
    } cases[] = {
        {u"か\u3099"_qs, Bytes({0x82, 0xAA}), {}, {}, {}},       // が
        {u"は\u309A"_qs, Bytes({0x82, 0xCF}), {}, {}, {}},       // ぱ
        {u"ウ\u3099"_qs, Bytes({0x83, 0x94}), {}, {}, {}},       // ヴ
        {u"ｶﾞ"_qs, Bytes({0xB6, 0xDE}), {}, {}, {}},             // half-width: as it stands
        {u"葛\U000E0100"_qs, Bytes({0x8A, 0x8B}), {}, {u"葛\U000E0100"_qs}, {}},
        {u"1\uFE0F\u20E3"_qs, "1", {}, {u"1\uFE0F\u20E3"_qs}, {}}, // a keycap: a selector and an enclosing mark
        // What shows nothing goes, joined to the kanji before it or standing alone.
        {u"商\u200C名"_qs, Bytes({0x8F, 0xA4, 0x96, 0xBC}), {}, {u"商\u200C"_qs}, {}}, // zero-width non-joiner
        {u"商\u200D名"_qs, Bytes({0x8F, 0xA4, 0x96, 0xBC}), {}, {u"商\u200D"_qs}, {}}, // zero-width joiner
        {u"a\u200Bb"_qs, "ab", {}, {u"\u200B"_qs}, {}},          // zero-width space
        {u"a\u00ADb"_qs, "ab", {}, {u"\u00AD"_qs}, {}},          // soft hyphen
        {u"a\u2060b"_qs, "ab", {}, {u"\u2060"_qs}, {}},          // word joiner
        {u"a\u200E\u200Fb"_qs, "ab", {}, {u"\u200E"_qs, u"\u200F"_qs}, {}}, // direction marks
        {u"a\u00A0b"_qs, "a b", {}, {}, {u"\u00A0"_qs}},         // a no-break space is a space
        {u"ｶ\u3099"_qs, Bytes({0xB6, 0xDE}), {}, {}, {u"ｶ\u3099"_qs}}, // ｶﾞ: the half-width mark
        {u"か\u309A"_qs, Bytes({0x82, 0xA9, 0x81, 0x4B}), {}, {}, {u"か\u309A"_qs}}, // か゜
        {u"\u3099"_qs, Bytes({0x81, 0x4A}), {}, {}, {u"\u3099"_qs}}, // ゛, a mark with no base
        {u"e\u0301"_qs, "e", {}, {u"e\u0301"_qs}, {}},           // é has no form: the base stays,
        {u"é"_qs, "e", {}, {u"é"_qs}, {}},                       // composed or not
        {u"ゔ"_qs, Bytes({0x82, 0xA4, 0x81, 0x4A}), {}, {}, {u"ゔ"_qs}}, // う゛
        // Written in the canonically equal form the code page holds, losing nothing; a
        // compatibility ideograph keeps its own form.
        {u"5000\u00C5"_qs, "5000" + Bytes({0x81, 0xF0}), {}, {}, {}}, // Å as the Ångström sign
        {u"A\u030A"_qs, Bytes({0x81, 0xF0}), {}, {}, {}},
        {u"\u51DE"_qs, Bytes({0xFB, 0x58}), {}, {}, {}},            // 凞 as U+FA15
        {u"\u8612"_qs, Bytes({0xFB, 0x9F}), {}, {}, {}},            // 蘒 as U+FA20
        {u"\uFA19\u795E"_qs, Bytes({0xFB, 0x7E, 0x90, 0x5F}), {}, {}, {}}, // 神 and 神 apart
        {u"𠮷"_qs, "?", {u"𠮷"_qs}, {}, {}},
        {u"🇯🇵"_qs, "?", {u"🇯🇵"_qs}, {}, {}},
        {u"❤🇯🇵🇺🇸"_qs, "???", {u"❤"_qs, u"🇯🇵"_qs, u"🇺🇸"_qs}, {}, {}},
        {u"👨\u200D👩\u200D👧"_qs, "?", {u"👨\u200D👩\u200D👧"_qs}, {}, {}},
        {u"👍🏿"_qs, "?", {u"👍🏿"_qs}, {}, {}},                 // a skin tone is no mark
        {u"\u0301"_qs, "?", {u"\u0301"_qs}, {}, {}},             // a mark with no base shows
    };
    using Loss = CTextEncoding::ShiftJISLoss;
    CShiftJISEncoder encoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        for (const bool amid : {false, true}) {
            const QString text = amid ? u"東\n"_qs + c.text + u"東"_qs : c.text;
            const QByteArray bytes = amid ? Bytes({0x93, 0x8C, '\n'}) + c.bytes + Bytes({0x93, 0x8C}) : c.bytes;
            CTextEncoding::ShiftJISLosses whole, table;
            EXPECT_EQ(CTextEncoding::EncodeShiftJIS(text, &whole), bytes);
            QByteArray out;
            encoder.Encode(text, out, &table);
            EXPECT_EQ(out, bytes);
            EXPECT_EQ(table.items, whole.items);
            EXPECT_EQ(whole.Characters(Loss::kReplaced), c.replaced);
            EXPECT_EQ(whole.Characters(Loss::kReduced), c.reduced);
            EXPECT_EQ(whole.Characters(Loss::kChanged), c.changed);
            for (const Loss& loss : whole.items)
                EXPECT_EQ(text.mid(loss.at, loss.character.size()), loss.character);
        }
    }
}
