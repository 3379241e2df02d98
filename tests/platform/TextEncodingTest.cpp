#include "platform/TextEncoding.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int c : list)
        b += char(c);
    return b;
}
QByteArray Utf16LE(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }
QByteArray Utf16BE(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b += char(c.unicode() >> 8);
        b += char(c.unicode() & 0xFF);
    }
    return b;
}
} // namespace

TEST(TextEncoding, DetectsMarksUtf8Utf16AndFallsBackToShiftJIS)
{
    const QString ascii = QStringLiteral("name,price\r\napple,100\r\n");
    const QString japanese = QStringLiteral("名前,値段\r\nりんご,100\r\n");
    const QByteArray sjis = CTextEncoding::EncodeShiftJIS(japanese);
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"utf16le mark", QByteArray("\xFF\xFE", 2) + Utf16LE(japanese), 3},
        {"utf16be mark", QByteArray("\xFE\xFF", 2) + Utf16BE(japanese), 4},
        {"utf8 mark", QByteArray("\xEF\xBB\xBF") + japanese.toUtf8(), 5},
        {"utf8 without mark", japanese.toUtf8(), 6},
        {"utf16le without mark", Utf16LE(ascii), 3},
        {"utf16be without mark", Utf16BE(ascii), 4},
        {"shift-jis", sjis, 2},
        {"pure ascii", ascii.toLatin1(), 2},
        {"empty", QByteArray(), 2},
        {"ascii with one stray NUL", QByteArray("ab\0cd\r\nef", 9), 2},
        {"shift-jis with one stray NUL", sjis.left(4) + QByteArray(1, '\0') + sjis.mid(4), 2},
        {"utf8 cut inside a character", japanese.toUtf8().left(2), 2},
        // bytes valid both ways: UTF-8 would read Latin letters alone (è, ĳŲ), Shift-JIS kana (ﾃｨ, ﾄｳﾅｲ)
        {"shift-jis kana that is valid utf8", QByteArray("CODE,NAME,PRICE\r\nA1,\xc3\xa8,100\r\nA2,\xc4\xb3\xc5\xb2,200\r\n"), 2},
        {"utf8 kanji that is valid shift-jis", QByteArray("A1,\xe6\xbc\xa2\r\n"), 6}, // 漢 / 貍｢
        {"utf8 latin word", QByteArray("caf\xc3\xa9,100\r\n"), 6},                         // café, not cafﾃｩ
        {"utf8 latin with a symbol", QByteArray("25\xc2\xb0" "C,\xc3\xa9\r\n"), 6}, // °, é
        {"utf8 latin that is no shift-jis", QByteArray("\xc3\xa0 la carte\r\n"), 6}, // à
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTextEncoding::DetectBuffer(c.bytes), c.code) << c.name;
    // Declared, bytes valid both ways are what the file says, as Shift-JIS or as UTF-8 (where a
    // file without a mark declared UTF-8 is told it is UTF-8N, as any other).
    const QByteArray both("A1,\xc3\xa8,100\r\n");
    EXPECT_EQ(CTextEncoding::DetectBuffer(both, CTextEncoding::kShiftJIS), CTextEncoding::kShiftJIS);
    EXPECT_EQ(CTextEncoding::DetectBuffer(both, CTextEncoding::kUtf8), CTextEncoding::kUtf8);
    EXPECT_EQ(CTextEncoding::DetectBuffer(both, CTextEncoding::kUtf8Bom), CTextEncoding::kUtf8);
    EXPECT_EQ(CTextEncoding::DetectBuffer(both, CTextEncoding::kUtf16LE), CTextEncoding::kShiftJIS);
}

TEST(TextEncoding, DetectFileGivesMinusOneForAMissingFile)
{
    EXPECT_EQ(CTextEncoding::DetectFile(QStringLiteral("/nonexistent/zwt/file.txt")), -1);
}

TEST(TextEncoding, DecodeIsStrictAndNamesTheOffset)
{
    using E = CTextEncoding::Error;
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
        E error;
        qint64 offset;
    } cases[] = {
        {"shift-jis lead byte at the end", Bytes({'a', 'b', 0x82}), 2, E::Truncated, 2},
        {"shift-jis bad trail byte", Bytes({'a', 0x82, 0x20, 'b'}), 2, E::InvalidBytes, 1},
        {"shift-jis undefined single byte", Bytes({'a', 0xFF}), 2, E::InvalidBytes, 1},
        {"utf8 bad continuation", Bytes({'a', 0xC3, 0x28}), 6, E::InvalidBytes, 1},
        {"utf8 overlong", Bytes({0xC0, 0xAF}), 6, E::InvalidBytes, 0},
        {"utf8 encoded surrogate", Bytes({0xED, 0xA0, 0x80}), 6, E::InvalidBytes, 0},
        {"utf8 cut at the end", Bytes({'x', 0xE3, 0x81}), 6, E::Truncated, 1},
        {"utf8 with mark cut at the end", Bytes({0xEF, 0xBB, 0xBF, 0xE3}), 5, E::Truncated, 3},
        {"utf16 odd length", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), 3, E::Truncated, 4},
        {"utf16le lone high surrogate", Bytes({0xFF, 0xFE, 'a', 0, 0x00, 0xD8, 'b', 0}), 3, E::LoneSurrogate, 4},
        {"utf16be lone low surrogate", Bytes({0xFE, 0xFF, 0xDC, 0x00}), 4, E::LoneSurrogate, 2},
        {"unknown code", Bytes({'a'}), 7, E::UnknownCode, 0},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("stale");
        const auto r = CTextEncoding::Decode(c.bytes, c.code, out);
        EXPECT_EQ(int(r.error), int(c.error)) << c.name;
        EXPECT_EQ(r.offset, c.offset) << c.name;
        EXPECT_TRUE(out.isEmpty()) << c.name;
        EXPECT_FALSE(CTextEncoding::ErrorText(r).isEmpty()) << c.name;
    }
}

// A fault names its line as well as its byte: a line ends in LF, CR LF, CR CR LF or a lone CR,
// counted in the units of the encoding.
TEST(TextEncoding, FaultsNameTheirLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
        qint64 line;
        qint64 byte; // as the message counts it, from 1
    } cases[] = {
        {"utf8", QByteArray("a\r\nb\nc\xFF"), 6, 3, 7},
        {"shift-jis with a lone CR", QByteArray("x\ry\r\n\x82\x20"), 2, 3, 6},
        {"utf8 with CR CR LF", QByteArray("a\r\r\nb\r\r\n\r\r\nc\xFF"), 6, 4, 13},
        {"utf8 with CRs before the fault", QByteArray("a\r\r\xFF"), 6, 3, 4},
        {"utf16le", Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 0x00, 0xD8}), 3, 2, 9},
        {"utf16be", Bytes({0xFE, 0xFF, 0, '\n', 0, '\n', 0xDC, 0x00}), 4, 3, 7},
    };
    for (const auto& c : cases) {
        QString out;
        const auto r = CTextEncoding::Decode(c.bytes, c.code, out);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name;
        EXPECT_TRUE(CTextEncoding::ErrorText(r).startsWith(QStringLiteral("%1 行目（%2 バイト目）").arg(c.line).arg(c.byte)))
            << c.name << ": " << CTextEncoding::ErrorText(r).toStdString();
    }
    EXPECT_EQ(CTextEncoding::LineOf(u"a\r\nb\rc\nd", 7), 4);
    EXPECT_EQ(CTextEncoding::LineOf(u"a\r\nb", 1), 1);
    EXPECT_EQ(CTextEncoding::LineOf(u"a\r\r\nb\r\rc", 7), 4);
}

// Texts of several megabytes decode in parts: the result and the first fault are those of one pass.
TEST(TextEncoding, ALargeShiftJISTextDecodesAsInOnePass)
{
    // Parts may start inside a quoted value that holds a line break, or after a two-byte character.
    const QByteArray line = Bytes({0x82, 0xA0, 'a', 0x8A, 0xBF, 0xB1, ',', '"', 'x', '\r', '\n', 0x82, 0xA0, '"', ',',
                                   0x81, 0x40, '\r', '\n'});
    const QString decodedLine = QString::fromUtf16(u"あa漢ｱ,\"x\r\nあ\",\u3000\r\n");
    QByteArray big;
    QString expected;
    for (int i = 0; i < 400000; ++i) { // about 7.6 MB
        big += line;
        expected += decodedLine;
    }
    QString out;
    ASSERT_TRUE(CTextEncoding::Decode(big, CTextEncoding::kShiftJIS, out).ok());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out.capacity(), out.size()); // the text is kept for a whole run: no spare room

    // Faults late in the text and in a later part: the earliest is reported with its offset.
    QByteArray bad = big;
    const qsizetype first = 200000 * line.size() + 2, second = 399997 * line.size() + 2; // each an "a"
    bad[first] = char(0xFF);
    bad[second] = char(0xFF);
    const CTextEncoding::Result r = CTextEncoding::Decode(bad, CTextEncoding::kShiftJIS, out);
    EXPECT_EQ(r.error, CTextEncoding::Error::InvalidBytes);
    EXPECT_EQ(r.offset, first);
    EXPECT_TRUE(out.isEmpty());

    // A lead byte at the very end is a truncated text, as in one pass.
    QByteArray cut = big;
    cut += char(0x82);
    EXPECT_EQ(CTextEncoding::Decode(cut, CTextEncoding::kShiftJIS, out).error, CTextEncoding::Error::Truncated);
}

TEST(TextEncoding, DecodesEveryCodeIncludingCodePage932Extensions)
{
    // "①" and "髙" exist only in the Windows code page; a surrogate pair survives UTF-16 and UTF-8.
    const QString text = QStringLiteral("①髙～￥\\~,\"x\"\r\n");
    QString out;
    ASSERT_TRUE(CTextEncoding::Decode(CTextEncoding::EncodeShiftJIS(text), 2, out).ok());
    EXPECT_EQ(out, text);
    const QString wide = text + QString::fromUcs4(U"\U0001F600");
    const struct {
        QByteArray bytes;
        int code;
    } cases[] = {
        {QByteArray("\xFF\xFE", 2) + Utf16LE(wide), 3}, {Utf16LE(wide), 3},
        {QByteArray("\xFE\xFF", 2) + Utf16BE(wide), 4}, {Utf16BE(wide), 4},
        {QByteArray("\xEF\xBB\xBF") + wide.toUtf8(), 5}, {wide.toUtf8(), 6},
        // A mark wins over the code, as for any Unicode file.
        {QByteArray("\xFF\xFE", 2) + Utf16LE(wide), 6},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CTextEncoding::Decode(c.bytes, c.code, out).ok()) << c.code;
        EXPECT_EQ(out, wide) << c.code;
    }
}

TEST(TextEncoding, ShiftJISOutputMarksCharactersWithoutAForm)
{
    CTextEncoding::ShiftJISLosses missing;
    const QString text = QStringLiteral("aあ①é") + QString::fromUcs4(U"\U0001F600") + QChar(0xD800) + QStringLiteral("z");
    const QByteArray out = CTextEncoding::EncodeShiftJIS(text, &missing);
    EXPECT_EQ(out, Bytes({'a', 0x82, 0xA0, 0x87, 0x40, 'e', '?', '?', 'z'}));
    using Loss = CTextEncoding::ShiftJISLoss;
    EXPECT_EQ(missing.items, (QList<Loss>{{Loss::kReduced, QStringLiteral("é"), 3},
                                          {Loss::kReplaced, QString::fromUcs4(U"\U0001F600"), 4},
                                          {Loss::kReplaced, QString(QChar(0xD800)), 6}}));

    missing = {};
    EXPECT_EQ(CTextEncoding::EncodeShiftJIS(QStringLiteral("表"), &missing), Bytes({0x95, 0x5C}));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(CTextEncoding::EncodeShiftJIS(QString(QChar(0xDBFF)), &missing), QByteArray("?"));
}

TEST(TextEncoding, ConvertsAFileOntoItselfAndLeavesItOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    ASSERT_TRUE(WriteAllBytes(path, QStringLiteral("かな,1\r\n").toUtf8()));
    ASSERT_TRUE(CTextEncoding::ConvertFileToUtf16(path, 0, path).ok());
    EXPECT_EQ(ReadAllBytes(path), QByteArray("\xFF\xFE", 2) + Utf16LE(QStringLiteral("かな,1\r\n")));

    const QByteArray bad = Bytes({'a', 0x82});
    ASSERT_TRUE(WriteAllBytes(path, bad));
    EXPECT_EQ(CTextEncoding::ConvertFileToUtf16(path, 2, path).error, CTextEncoding::Error::Truncated);
    EXPECT_EQ(ReadAllBytes(path), bad);
    EXPECT_EQ(CTextEncoding::ConvertFileToUtf16(dir.filePath("none"), 2, path).error, CTextEncoding::Error::CannotRead);
}
