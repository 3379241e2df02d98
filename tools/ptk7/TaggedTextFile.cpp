#include "tools/ptk7/TaggedTextFile.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

int CTaggedTextFile::Read(const QString& path, QString& text, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the tagged text cannot be read: %1 (%2)").arg(path, f.errorString());
        return 1;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("the tagged text cannot be read: %1 (%2)").arg(path, f.errorString());
        return 1;
    }
    if (Decode(bytes, text, error) != 0) {
        error = QStringLiteral("the tagged text is in an encoding that cannot be read: %1 (%2)").arg(path, error);
        return 1;
    }
    return 0;
}

int CTaggedTextFile::Decode(const QByteArray& bytes, QString& text, QString& error)
{
    text.clear();
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeUtf16(bytes.mid(2), true, text) == 0 ? 0 : (error = QStringLiteral("invalid UTF-16LE"), 1);
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeUtf16(bytes.mid(2), false, text) == 0 ? 0 : (error = QStringLiteral("invalid UTF-16BE"), 1);
    const bool bom8 = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = bom8 ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    if (bom8) {
        if (utf8.hasError()) {
            error = QStringLiteral("invalid UTF-8");
            return 1;
        }
        text = asUtf8;
        return 0;
    }
    bool nonAscii = false, zero = false;
    for (char c : body) {
        nonAscii |= (c & 0x80) != 0;
        zero |= c == 0;
    }
    if (!utf8.hasError() && nonAscii && !zero) {
        text = asUtf8;
        return 0;
    }
    if (zero && body.size() % 2 == 0) {
        // UTF-16 without a mark: zero bytes only on one side of the code units.
        qsizetype even = 0, odd = 0;
        for (qsizetype i = 0; i < body.size(); ++i)
            if (body[i] == 0)
                ++(i % 2 ? odd : even);
        if ((odd > 0) != (even > 0) && odd + even >= body.size() / 4)
            return DecodeUtf16(body, odd > 0, text) == 0 ? 0 : (error = QStringLiteral("invalid UTF-16"), 1);
    }
    if (DecodeCp932(body, text) != 0) {
        error = QStringLiteral("invalid Shift-JIS");
        return 1;
    }
    return 0;
}

int CTaggedTextFile::DecodeUtf16(const QByteArray& bytes, bool littleEndian, QString& text)
{
    if (bytes.size() % 2 != 0)
        return 1;
    text.resize(bytes.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < text.size(); ++i, p += 2)
        text[i] = QChar(char16_t(littleEndian ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1]));
    // Surrogates must come in pairs.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return 1;
    }
    return 0;
}

// The one place the stand-in converts from Shift-JIS; glibc's iconv knows the code page 932.
int CTaggedTextFile::DecodeCp932(const QByteArray& bytes, QString& text)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1))
        return 1;
    QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0)
        return 1;
    const qsizetype produced = out.size() - qsizetype(outLeft);
    text = QString(reinterpret_cast<const QChar*>(out.constData()), produced / 2);
    return 0;
}
