#include "platform/ShiftJISEncoder.h"
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <QString>

// The table-driven encoder writes exactly what a conversion of the whole text writes, for every
// UTF-16 unit, surrogate pairs and lone surrogates included, the first time and from its table.
TEST(ShiftJISEncoder, AgreesWithTheWholeTextConversion)
{
    QString all;
    for (int u = 0; u < 0x10000; ++u)
        all.append(QChar(char16_t(u)));
    all += QString::fromUcs4(U"\U0001F600\U00020BB7") + QChar(0xD800) + QStringLiteral("①髙～￥\\~");
    QList<char32_t> expectedMissing;
    const QByteArray expected = CTextEncoding::EncodeShiftJIS(all, &expectedMissing);

    CShiftJISEncoder encoder;
    for (int round = 0; round < 2; ++round) {
        QByteArray out("head");
        QList<char32_t> missing;
        encoder.Encode(all, out, &missing);
        EXPECT_EQ(out, QByteArray("head") + expected) << round;
        EXPECT_EQ(missing, expectedMissing) << round;
    }
    QByteArray out;
    encoder.Encode(QStringView(), out, nullptr);
    EXPECT_TRUE(out.isEmpty());
}
