#include "platform/ComposedText.h"

#include <gtest/gtest.h>

#include <QString>
#include <iterator>

namespace {
const QString kGa = u"カ\u3099"_qs; // ガ decomposed, as some systems write it
const QString kPa = u"ハ\u309A"_qs; // パ decomposed

std::string CodePoints(const QString& text)
{
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points.append(QString::number(quint32(c), 16));
    return points.join(u' ').toStdString();
}
} // namespace

// What a conversion kept of the composed text goes back as read, whatever else it changed around
// it: several changes of other lengths, a conversion character by character, a kept stretch between
// changes, marks added or moved beside it, a result as long as the text; what it replaced stays as
// it gave it.
TEST(ComposedText, WhatAConversionKeptGoesBackAsRead)
{
    const struct {
        const char* what;
        QString read, result, expected;
    } cases[] = {
        {"nothing changed", kGa + u"ラス"_qs, u"ガラス"_qs, kGa + u"ラス"_qs},
        {"one change", kGa + u"ラス"_qs, u"ガLAス"_qs, kGa + u"LAス"_qs},
        {"changes of other lengths around kept ones", kGa + u"ラ"_qs + kGa + u"ラ"_qs + kGa,
         u"ガLAガLAガ"_qs, kGa + u"LA"_qs + kGa + u"LA"_qs + kGa},
        {"a kept character alone between two changes", u"ア"_qs + kPa + u"イ"_qs, u"[a]パ[i]"_qs, u"[a]"_qs + kPa + u"[i]"_qs},
        {"character by character, some kept", kGa + u"ラ・A\u030A"_qs, u"がら・Å"_qs, u"がら・A\u030A"_qs},
        {"character by character, none kept", kGa + kPa + kGa, u"がぱが"_qs, u"がぱが"_qs},
        {"something added", kGa, u"ガ!"_qs, kGa + u"!"_qs},
        {"a new one is no kept one", u"カ"_qs, u"ガ"_qs, u"ガ"_qs},
        {"kept, with a mark added after it", kGa + u"ン"_qs, u"ガ\u309Aン"_qs, kGa + u"\u309Aン"_qs},
        // ウ dropped between them: ホ with U+3099 now carries the marks that followed ウ.
        {"kept, with marks moved onto it", u"ホ\u3099ウ\u309A\u3099ア"_qs, u"ボ\u309A\u3099アア"_qs, u"ホ\u3099\u309A\u3099アア"_qs},
        {"of one length, kept out of place", u"アホ\u3099ウ"_qs, u"アアボ"_qs, u"アアホ\u3099"_qs},
        {"composed as read", u"ガラス"_qs, u"がらす"_qs, u"がらす"_qs},
        // ᄀ and 가 are one character, and U+0344 composes apart within it.
        {"a part inside a character kept whole", u"\u1100가\u0344"_qs, u"\u1100가\u0308\u0301"_qs, u"\u1100가\u0344"_qs},
        {"emptied", kGa, u""_qs, u""_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CComposedText composed(c.read);
        EXPECT_EQ(composed.Restored(c.result), c.expected);
        EXPECT_EQ(composed.Restored(c.result).normalized(QString::NormalizationForm_C),
                  c.result.normalized(QString::NormalizationForm_C));
    }
}

// A long value rewritten throughout, in other lengths, with kept characters far between: the
// result stays canonically equal to the conversion's, and what both ends kept goes back as read.
TEST(ComposedText, ALongValueRewrittenThroughout)
{
    QString read = kGa, result = u"ガ"_qs;
    for (int i = 0; i < 200; ++i) {
        read += u"ア"_qs + kPa;
        result += u"[あ]パ"_qs;
    }
    read += kGa;
    result += u"ガ"_qs;
    const QString restored = CComposedText(read).Restored(result);
    EXPECT_TRUE(restored.startsWith(kGa + u"[あ]"_qs));
    EXPECT_TRUE(restored.endsWith(kPa + kGa));
    EXPECT_EQ(restored.normalized(QString::NormalizationForm_C), result);
    EXPECT_EQ(restored.count(kPa), 200);
}

// A script that doubles the first ア and drops the first ウ, over many random values made of pieces
// that compose on their own (ボ of ホ and U+3099, ヴ, ウ with U+309A U+3099, which has no composed
// form). What the script never touched comes back as read, also where a dropped ウ leaves its marks
// on the character before it, or a doubled ア makes the result as long as the value.
TEST(ComposedText, WhatAScriptNeverTouchedComesBackAsRead)
{
    const struct {
        QString read, composed;
    } pieces[] = {
        {u"ア"_qs, u"ア"_qs}, {u"ウ"_qs, u"ウ"_qs}, {u"ア\u3099"_qs, u"ア\u3099"_qs}, {u"ウ\u309A\u3099"_qs, u"ウ\u309A\u3099"_qs},
        {u"ホ\u3099"_qs, u"ボ"_qs}, {kGa, u"ガ"_qs}, {u"ウ\u3099"_qs, u"ヴ"_qs}, {kPa, u"パ"_qs},
        {u"キ"_qs, u"キ"_qs}, {u"A\u030A"_qs, u"Å"_qs}, {u"葛\U000E0100"_qs, u"葛\U000E0100"_qs},
    };
    const auto script = [](QString text) {
        if (const qsizetype a = text.indexOf(u'ア'); a >= 0)
            text.insert(a, u'ア');
        if (const qsizetype u = text.indexOf(u'ウ'); u >= 0)
            text.remove(u, 1);
        return text;
    };
    quint32 state = 112;
    const auto next = [&](quint32 bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    int failed = 0;
    for (int i = 0; i < 20000 && failed < 5; ++i) {
        QString read, composed, expected;
        bool doubled = false, dropped = false;
        for (quint32 n = 1 + next(10); n > 0; --n) {
            const auto& piece = pieces[next(std::size(pieces))];
            read += piece.read;
            composed += piece.composed;
            // The pieces the script changes are composed as read.
            QString out = piece.read;
            if (!doubled && piece.composed.contains(u'ア')) {
                out = script(out);
                doubled = true;
            }
            if (!dropped && piece.composed.contains(u'ウ')) {
                out.remove(out.indexOf(u'ウ'), 1);
                dropped = true;
            }
            expected += out;
        }
        const CComposedText text(read);
        ASSERT_EQ(text.Text(), composed);
        const QString restored = text.Restored(script(composed));
        if (restored != expected) {
            ++failed;
            ADD_FAILURE() << "read " << CodePoints(read) << "\nexpected " << CodePoints(expected) << "\nrestored "
                          << CodePoints(restored);
        }
    }
}
