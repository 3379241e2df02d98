#include "platform/ComposedText.h"

#include <gtest/gtest.h>

#include <QString>

namespace {
const QString kGa = u"カ\u3099"_qs; // ガ decomposed, as some systems write it
const QString kPa = u"ハ\u309A"_qs; // パ decomposed
} // namespace

// What a conversion kept of the composed text goes back as read, whatever else it changed around
// it: several changes of other lengths, a conversion character by character, a kept stretch between
// changes; what it replaced, or kept only as part of a character of its own, stays as it gave it.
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
        {"kept only inside a character of the result", kGa + u"ン"_qs, u"ガ\u309Aン"_qs, u"ガ\u309Aン"_qs},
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
