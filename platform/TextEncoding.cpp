#include "platform/TextEncoding.h"

#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/Graphemes.h"
#include "platform/Parallel.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <memory>
#include <vector>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the UTF-16LE work files are written from memory as they are");

namespace {

// One iconv descriptor for the duration of a conversion.
class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    size_t Convert(const char** in, size_t* inLeft, char** out, size_t* outLeft)
    {
        return iconv(m_cd, const_cast<char**>(in), inLeft, out, outLeft);
    }
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// The Shift-JIS form of a whole text through iconv into *bytes; false (and *bytes empty) when a code
// point of it has none.
bool ConvertWhole(CIconv& cd, QStringView text, QByteArray* bytes)
{
    bytes->resize(text.size() * 2 + 16);
    const char* in = reinterpret_cast<const char*>(text.utf16());
    size_t inLeft = size_t(text.size()) * 2;
    char* dst = bytes->data();
    size_t outLeft = size_t(bytes->size());
    cd.Reset();
    const bool ok = cd.Convert(&in, &inLeft, &dst, &outLeft) != size_t(-1) && inLeft == 0
                    && cd.Convert(nullptr, nullptr, &dst, &outLeft) != size_t(-1);
    cd.Reset();
    bytes->resize(ok ? dst - bytes->data() : 0);
    return ok;
}

bool HasPrefix(QByteArrayView bytes, const char* prefix, qsizetype n)
{
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, size_t(n)) == 0;
}

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Offset (in UTF-16 units) of the first unpaired surrogate, or -1.
qsizetype FindLoneSurrogate(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0xD800 || u > 0xDFFF)
            continue;
        if (u <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// The line (1-based) after `count` units: LF ends a line, and so do the CRs before it (CR LF, and
// CR CR LF, a Windows text saved twice in text mode, are one line end each); a CR that no LF
// follows ends a line by itself, as in an old Macintosh text.
template <class Unit> qint64 LineAfter(qint64 count, Unit unit)
{
    qint64 line = 1;
    qint64 crs = 0; // CRs in a row, not yet known to end in LF
    for (qint64 i = 0; i < count; ++i) {
        const char16_t u = unit(i);
        if (u == u'\r') {
            ++crs;
            continue;
        }
        line += u == u'\n' ? 1 : crs;
        crs = 0;
    }
    return line + crs; // what comes next is no LF: it is the fault, or the end
}

// The line of the byte at `offset`, counted in units of `width` bytes (2 for UTF-16). A line feed
// is never part of a multi-byte character in the byte encodings, so counting its byte is exact there.
qint64 LineAtByte(QByteArrayView bytes, qint64 offset, int width, bool bigEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return LineAfter(std::min<qint64>(offset, bytes.size()) / width, [&](qint64 k) {
        const qint64 i = k * width;
        if (width == 1)
            return char16_t(p[i]);
        return char16_t(bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]));
    });
}

CTextEncoding::Result DecodeUtf8(QByteArrayView bytes, qsizetype skip, QString& out)
{
    const QByteArrayView body = bytes.sliced(skip);
    const qsizetype bad = CTextEncoding::FindInvalidUtf8(body);
    if (bad >= 0) {
        // A valid start that the text cuts short is a truncation, not a wrong byte.
        const auto lead = static_cast<unsigned char>(body[bad]);
        const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        bool truncated = need > 0 && bad + need > body.size();
        for (qsizetype i = bad + 1; truncated && i < body.size(); ++i)
            truncated = (static_cast<unsigned char>(body[i]) & 0xC0) == 0x80;
        return {truncated ? CTextEncoding::Error::Truncated : CTextEncoding::Error::InvalidBytes, skip + bad,
                LineAtByte(bytes, skip + bad, 1, false)};
    }
    out = QString::fromUtf8(body);
    return {};
}

// The code page as lookup tables, taken from iconv once: one entry per single byte and one per
// lead and trail byte pair. Decoding a large file is then one pass without a call per character,
// with exactly iconv's mapping and its verdict on every byte.
class CShiftJISTable {
public:
    static constexpr char16_t kInvalid = 0xFFFF; // not a character of the code page
    static constexpr char16_t kLead = 0xFFFE;    // first byte of a pair

    static const CShiftJISTable* Get()
    {
        static const std::unique_ptr<CShiftJISTable> table = Build();
        return table.get();
    }
    char16_t Single(unsigned char b) const { return m_single[b]; }
    char16_t Pair(unsigned char lead, unsigned char trail) const { return m_pair[size_t(lead) << 8 | trail]; }

private:
    static std::unique_ptr<CShiftJISTable> Build()
    {
        CIconv cd("UTF-16LE", "CP932");
        if (!cd.IsOpen())
            return nullptr;
        auto table = std::make_unique<CShiftJISTable>();
        table->m_pair.assign(size_t(1) << 16, kInvalid);
        for (int b = 0; b < 256; ++b) {
            const char in[1] = {char(b)};
            int status = 0;
            const char16_t u = Convert(cd, in, 1, status);
            table->m_single[b] = status == 0 ? u : status == EINVAL ? kLead : kInvalid;
            if (status != EINVAL)
                continue;
            for (int t = 0; t < 256; ++t) {
                const char pair[2] = {char(b), char(t)};
                const char16_t v = Convert(cd, pair, 2, status);
                if (status == 0)
                    table->m_pair[size_t(b) << 8 | size_t(t)] = v;
            }
        }
        return table;
    }
    // One character; status 0 when all bytes gave exactly one UTF-16 unit, else the errno.
    static char16_t Convert(CIconv& cd, const char* bytes, size_t n, int& status)
    {
        char16_t out[4] = {};
        const char* in = bytes;
        size_t inLeft = n;
        char* dst = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        cd.Reset();
        const size_t r = cd.Convert(&in, &inLeft, &dst, &outLeft);
        status = r == size_t(-1) ? errno : 0;
        if (status == 0 && (inLeft != 0 || dst - reinterpret_cast<char*>(out) != 2 || out[0] >= kLead))
            status = EILSEQ;
        return out[0];
    }

    char16_t m_single[256] = {};
    std::vector<char16_t> m_pair;
};

// Decodes bytes [begin, end) to dst; the number of units written, or the fault.
CTextEncoding::Result DecodeShiftJISPart(const CShiftJISTable& table, const unsigned char* p, qsizetype begin,
                                         qsizetype end, char16_t* dst, qsizetype& written)
{
    qsizetype i = begin, o = 0;
    while (i < end) {
        const char16_t u = table.Single(p[i]);
        if (u < CShiftJISTable::kLead) {
            dst[o++] = u;
            ++i;
            continue;
        }
        if (u == CShiftJISTable::kInvalid || (i + 1 < end && table.Pair(p[i], p[i + 1]) == CShiftJISTable::kInvalid))
            return {CTextEncoding::Error::InvalidBytes, i};
        if (i + 1 >= end)
            return {CTextEncoding::Error::Truncated, i};
        dst[o++] = table.Pair(p[i], p[i + 1]);
        i += 2;
    }
    written = o;
    return {};
}

// The units bytes [begin, end) decode to, stepping as DecodeShiftJISPart does; exact for bytes
// that decode without a fault.
qsizetype CountShiftJISPart(const CShiftJISTable& table, const unsigned char* p, qsizetype begin, qsizetype end)
{
    qsizetype i = begin, o = 0;
    while (i < end) {
        i += table.Single(p[i]) < CShiftJISTable::kLead ? 1 : 2;
        ++o;
    }
    return o;
}

// Large texts decode in parts on every usable processor. A part starts after a line feed: 0x0A
// is never a trail byte, so every part starts where a character starts, and the first fault of
// the parts is the one a decoding from the start would meet. The parts are counted first, so the
// text is made at its final size and each part decodes straight into its place: the text is
// kept for the whole run, and a buffer sized for the bytes would hold a third more.
CTextEncoding::Result DecodeShiftJIS(QByteArrayView bytes, QString& out)
{
    const CShiftJISTable* table = CShiftJISTable::Get();
    if (!table)
        return {CTextEncoding::Error::UnknownCode, 0};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    constexpr qsizetype kLeastPart = 1 << 20;
    std::vector<qsizetype> starts{0};
    const qsizetype parts = std::min<qsizetype>(UsableProcessors(), n / kLeastPart);
    for (qsizetype k = 1; k < parts; ++k) {
        const void* lf = std::memchr(p + n * k / parts, '\n', size_t(n - n * k / parts));
        if (lf == nullptr)
            break;
        const qsizetype start = static_cast<const unsigned char*>(lf) - p + 1;
        if (start > starts.back() && start < n)
            starts.push_back(start);
    }
    starts.push_back(n);
    const size_t count = starts.size() - 1;
    std::vector<qsizetype> places(count + 1, 0);
    ParallelFor(count, 1, [&](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k)
            places[k + 1] = CountShiftJISPart(*table, p, starts[k], starts[k + 1]);
    });
    for (size_t k = 0; k < count; ++k)
        places[k + 1] += places[k];
    out = QString(places[count], Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    std::vector<CTextEncoding::Result> results(count);
    std::vector<qsizetype> written(count, 0);
    ParallelFor(count, 1, [&](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k)
            results[k] = DecodeShiftJISPart(*table, p, starts[k], starts[k + 1], dst + places[k], written[k]);
    });
    for (size_t k = 0; k < count; ++k) {
        if (!results[k].ok()) {
            out.clear();
            return results[k];
        }
    }
    return {};
}

// A character of Japanese text beside ASCII: kana (half-width too), kanji, and the punctuation,
// symbols and full-width forms that Japanese text holds.
bool IsJapanese(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF)
           || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFFEF)
           || (c >= 0x20000 && c <= 0x3FFFF);
}

// Whether valid UTF-8 reads as ASCII and scattered Latin letters alone (è, ĳŲ), no kana or
// kanji: letters beyond ASCII that stand apart from ASCII letters, not inside words (café).
bool ReadsAsScatteredLatin(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool asciiLetters = false, latinLetters = false; // in the run of letters up to here
    for (qsizetype i = 0; i <= bytes.size();) {
        char32_t c = i < bytes.size() ? p[i] : 0;
        int length = 1;
        if (c >= 0x80) {
            length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            c &= 0x7F >> length;
            for (int k = 1; k < length; ++k)
                c = c << 6 | (p[i + k] & 0x3F);
            if (QChar::script(c) != QChar::Script_Latin || !QChar::isLetter(c))
                return false;
            latinLetters = true;
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
            asciiLetters = true;
        } else {
            if (asciiLetters && latinLetters)
                return false;
            asciiLetters = latinLetters = false;
        }
        i += length;
    }
    return true;
}

// Whether bytes are valid Shift-JIS that reads as ASCII and Japanese text alone.
bool ReadsAsJapanese(QByteArrayView bytes)
{
    QString text;
    if (!DecodeShiftJIS(bytes, text).ok())
        return false;
    const QList<uint> characters = text.toUcs4();
    return std::all_of(characters.begin(), characters.end(), [](uint c) { return c < 0x80 || IsJapanese(c); });
}
} // namespace

bool CTextEncoding::IsKnownCode(int code) { return code >= kShiftJIS && code <= kUtf8; }

QString CTextEncoding::CodeName(int code)
{
    switch (code) {
    case kAuto: return QStringLiteral("自動選択");
    case kShiftJIS: return QStringLiteral("シフトJIS");
    case kUtf16LE: return QStringLiteral("Unicode");
    case kUtf16BE: return QStringLiteral("UnicodeBE");
    case kUtf8Bom: return QStringLiteral("UTF-8");
    case kUtf8: return QStringLiteral("UTF-8N");
    default: return QString();
    }
}

namespace {
// "12 行目（345 バイト目）", or the byte alone where the line is not known. Bytes are counted from
// 1, as a person counts them; the offset counts from 0.
QString Where(const CTextEncoding::Result& result)
{
    if (result.line <= 0)
        return QStringLiteral("%1 バイト目").arg(result.offset + 1);
    return QStringLiteral("%1 行目（%2 バイト目）").arg(result.line).arg(result.offset + 1);
}
} // namespace

QString CTextEncoding::ErrorText(const Result& result)
{
    switch (result.error) {
    case Error::None: return QString();
    case Error::CannotRead: return QStringLiteral("ファイルを読むことができません。");
    case Error::InvalidBytes:
        return Where(result) + QStringLiteral("に、この文字コードでは不正なバイト列があります。");
    case Error::Truncated:
        return Where(result) + QStringLiteral("で、文字の途中でファイルが終わっています。");
    case Error::LoneSurrogate:
        return Where(result) + QStringLiteral("に、対になっていないサロゲートがあります。");
    case Error::UnknownCode: return QStringLiteral("文字コードが不明です。");
    case Error::CannotWrite: return QStringLiteral("変換後のファイルに書き込めません。");
    }
    return QString();
}

qsizetype CTextEncoding::LineOf(QStringView text, qsizetype index)
{
    return LineAfter(std::min(index, text.size()), [text](qint64 i) { return text[i].unicode(); });
}

qsizetype CTextEncoding::FindInvalidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // ASCII runs eight bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return i;
        for (qsizetype k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        i += len;
    }
    return -1;
}

int CTextEncoding::DetectBuffer(QByteArrayView bytes)
{
    if (HasPrefix(bytes, "\xFF\xFE", 2))
        return kUtf16LE;
    if (HasPrefix(bytes, "\xFE\xFF", 2))
        return kUtf16BE;
    if (HasPrefix(bytes, "\xEF\xBB\xBF", 3))
        return kUtf8Bom;
    const bool ascii = IsAscii(bytes);
    // Bytes that read both ways are Japanese data where UTF-8 would give scattered Latin letters
    // alone (è for ﾃｨ): kana, kanji or Latin words in UTF-8 keep it UTF-8.
    if (!ascii && FindInvalidUtf8(bytes) < 0)
        return ReadsAsScatteredLatin(bytes) && ReadsAsJapanese(bytes) ? kShiftJIS : kUtf8;
    // UTF-16 without a mark: text that is mostly ASCII has a zero byte in the high half of many
    // units and almost none in the low half. A stray NUL in other text does not pass this.
    if (bytes.size() >= 4 && bytes.size() % 2 == 0) {
        const qsizetype sample = std::min<qsizetype>(bytes.size(), 1 << 16);
        qsizetype zeroEven = 0, zeroOdd = 0;
        for (qsizetype i = 0; i + 1 < sample; i += 2) {
            zeroEven += bytes[i] == 0;
            zeroOdd += bytes[i + 1] == 0;
        }
        const qsizetype units = sample / 2;
        auto plain = [units](qsizetype high, qsizetype low) {
            return high >= 2 && high * 8 >= units && low * 4 <= high;
        };
        if (plain(zeroOdd, zeroEven))
            return kUtf16LE;
        if (plain(zeroEven, zeroOdd))
            return kUtf16BE;
    }
    return kShiftJIS;
}

int CTextEncoding::DetectBuffer(QByteArrayView bytes, int declared)
{
    const int detected = DetectBuffer(bytes);
    const bool asciiCode = declared == kShiftJIS || declared == kUtf8Bom || declared == kUtf8;
    if (detected != kShiftJIS || !asciiCode)
        return detected;
    if (IsAscii(bytes))
        return declared;
    // Valid UTF-8 taken for Shift-JIS by its letters alone is UTF-8 to a file declared UTF-8.
    return declared != kShiftJIS && FindInvalidUtf8(bytes) < 0 ? kUtf8 : detected;
}

bool CTextEncoding::ReadFileBytes(const QString& path, QByteArray& bytes, QString* why)
{
    QFile f(path);
    const auto fail = [&f, why] {
        if (why)
            *why = CFileReason::Of(f);
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return fail();
    const qint64 size = f.size();
    if (size < 0)
        return fail();
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = f.read(bytes.data() + done, size - done);
        if (got == 0) // cut short while it was read
            errno = EIO;
        if (got <= 0)
            return fail();
        done += got;
    }
    // A file that grew meanwhile, or one that reports no size, is read to its end.
    if (!f.atEnd()) {
        const QByteArray rest = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return fail();
        bytes += rest;
    }
    return f.error() == QFileDevice::NoError || fail();
}

int CTextEncoding::DetectFile(const QString& path, QString* why, int declared)
{
    // Detection reads the file where it lies, mapped, when the system allows it.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        if (const uchar* map = file.map(0, file.size()))
            return DetectBuffer(QByteArrayView(reinterpret_cast<const char*>(map), file.size()), declared);
    }
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, why))
        return -1;
    return DetectBuffer(bytes, declared);
}

CTextEncoding::Result CTextEncoding::DecodeUtf16(QByteArrayView bytes, bool bigEndian, qsizetype skip, QString& out)
{
    const QByteArrayView body = bytes.sliced(skip);
    if (body.size() % 2 != 0)
        return {Error::Truncated, bytes.size() - 1, LineAtByte(bytes, bytes.size() - 1, 2, bigEndian)};
    out.resize(body.size() / 2);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    // A file of its mark alone has no body, and no pointer to copy from.
    if (body.isEmpty())
        return {};
    if (bigEndian)
        qFromBigEndian<char16_t>(body.data(), out.size(), dst);
    else
        std::memcpy(dst, body.data(), size_t(body.size()));
    const qsizetype bad = FindLoneSurrogate(out);
    if (bad >= 0) {
        out.clear();
        const qint64 offset = skip + bad * 2;
        return {Error::LoneSurrogate, offset, LineAtByte(bytes, offset, 2, bigEndian)};
    }
    return {};
}

CTextEncoding::Result CTextEncoding::Decode(QByteArrayView bytes, int code, QString& out)
{
    out.clear();
    switch (code) {
    case kShiftJIS: {
        Result r = DecodeShiftJIS(bytes, out);
        if (!r.ok() && r.error != Error::UnknownCode)
            r.line = LineAtByte(bytes, r.offset, 1, false);
        return r;
    }
    case kUtf16LE:
    case kUtf16BE:
    case kUtf8Bom:
    case kUtf8:
        // Like the converter for Unicode files: a byte-order mark decides; without one the code does.
        if (HasPrefix(bytes, "\xFF\xFE", 2))
            return DecodeUtf16(bytes, false, 2, out);
        if (HasPrefix(bytes, "\xFE\xFF", 2))
            return DecodeUtf16(bytes, true, 2, out);
        if (HasPrefix(bytes, "\xEF\xBB\xBF", 3))
            return DecodeUtf8(bytes, 3, out);
        if (code == kUtf16LE || code == kUtf16BE)
            return DecodeUtf16(bytes, code == kUtf16BE, 0, out);
        return DecodeUtf8(bytes, 0, out);
    default:
        return {Error::UnknownCode, 0};
    }
}

CTextEncoding::Result CTextEncoding::ConvertFileToUtf16(const QString& source, int code, const QString& target)
{
    QByteArray bytes;
    if (!ReadFileBytes(source, bytes))
        return {Error::CannotRead, 0};
    if (code == kAuto)
        code = DetectBuffer(bytes);
    QString text;
    const Result r = Decode(bytes, code, text);
    if (!r.ok())
        return r;
    bytes = QByteArray();
    CFileWriter f;
    if (f.Open(target) != 0 || f.Write(QByteArrayView("\xFF\xFE", 2)) != 0
        || f.Write(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)) != 0 || f.Commit() != 0)
        return {Error::CannotWrite, 0};
    return {};
}

QByteArray CTextEncoding::EncodeShiftJIS(QStringView text, ShiftJISLosses* losses)
{
    CIconv cd("CP932", "UTF-16LE");
    QByteArray out;
    if (!cd.IsOpen() || text.isEmpty())
        return out;
    out.resize(text.size() * 2 + 16);
    char* dst = out.data();
    const auto room = [&](qsizetype count) {
        const qsizetype used = dst - out.data();
        if (used + count > out.size()) {
            out.resize(qMax(out.size() * 2, used + count));
            dst = out.data() + used;
        }
    };
    const auto hasForm = [&](char32_t c) {
        QByteArray bytes;
        return ConvertWhole(cd, QString::fromUcs4(&c, 1), &bytes);
    };
    QByteArray bytes;
    qsizetype pos = 0;    // the next unit to convert
    qsizetype resume = 0; // a character boundary: nothing before it is written again
    while (pos < text.size()) {
        const char* in = reinterpret_cast<const char*>(text.utf16() + pos);
        size_t inLeft = size_t(text.size() - pos) * 2;
        size_t outLeft = size_t(out.size() - (dst - out.data()));
        const bool done = cd.Convert(&in, &inLeft, &dst, &outLeft) != size_t(-1);
        pos = text.size() - qsizetype(inLeft / 2);
        if (done)
            break;
        if (errno == E2BIG) { // cannot happen with two bytes per unit, but never loop on it
            room(out.size());
            continue;
        }
        // No Shift-JIS form for the code point at pos (or a lone surrogate): its character is written
        // whole in its place, so what was written of it already goes.
        qsizetype start = 0, end = 0;
        CGraphemes::CharacterAt(text, pos, &start, &end, resume);
        ConvertWhole(cd, text.sliced(start, pos - start), &bytes);
        dst -= bytes.size();
        const QString substitute = SubstituteShiftJIS(text, start, end, hasForm, losses);
        ConvertWhole(cd, substitute, &bytes);
        room(bytes.size());
        std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
        dst += bytes.size();
        pos = resume = end;
    }
    out.resize(dst - out.data());
    return out;
}

QStringList CTextEncoding::ShiftJISLosses::Characters(ShiftJISLoss::Kind kind) const
{
    QStringList characters;
    for (const ShiftJISLoss& loss : items)
        if (loss.kind == kind)
            characters.append(loss.character);
    return characters;
}

namespace {
// A code point that shows nothing where a font has no glyph for it: a variation selector, a
// joiner, a direction mark, a soft hyphen, a zero-width space.
bool ShowsNothing(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// A blank other than the ideographic space (a no-break space, an en space): written as a space.
bool IsBlank(char32_t c) { return c != 0x1680 && u_charType(UChar32(c)) == U_SPACE_SEPARATOR; }

bool IsHalfWidthKana(char32_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

// The code points that code page 932 holds only in a canonically equal form of one code point,
// and that form: Å U+00C5 as the Ångström sign U+212B, 凞 U+51DE as U+FA15, 蘒 U+8612 as U+FA20.
const QHash<char32_t, char32_t>& ShiftJISEquivalents()
{
    static const QHash<char32_t, char32_t> equivalents = [] {
        QHash<char32_t, char32_t> table;
        CIconv cd("CP932", "UTF-16LE");
        QByteArray bytes;
        // The code page holds no code point beyond the BMP; one whose composed form differs is a
        // singleton (or excluded from composition).
        for (char32_t c = 0; c < 0x10000 && cd.IsOpen(); ++c) {
            if (QChar::isSurrogate(c) || u_getIntPropertyValue(UChar32(c), UCHAR_NFC_QUICK_CHECK) != UNORM_NO)
                continue;
            const QString one{QChar(char16_t(c))};
            const QString composed = one.normalized(QString::NormalizationForm_C);
            if (composed.size() == 1 && ConvertWhole(cd, one, &bytes) && !ConvertWhole(cd, composed, &bytes))
                table.insert(composed[0].unicode(), c);
        }
        return table;
    }();
    return equivalents;
}
} // namespace

QString CTextEncoding::SubstituteShiftJIS(QStringView text, qsizetype start, qsizetype end,
                                          const std::function<bool(char32_t)>& hasForm, ShiftJISLosses* losses)
{
    const QStringView character = text.sliced(start, end - start);
    const auto lost = [&](ShiftJISLoss::Kind kind) {
        if (losses)
            losses->items.append({kind, character.toString(), start});
    };
    if (character.isEmpty() || (character.size() == 1 && character[0].isSurrogate())) {
        lost(ShiftJISLoss::kReplaced);
        return QStringLiteral("?");
    }
    // Composed as conditions compare (a compatibility ideograph stays itself), a code point without
    // a form as the canonically equal one that has it.
    QString buffer;
    QList<uint> composedPoints = CGraphemes::Composed(character, buffer).toUcs4();
    for (uint& c : composedPoints)
        if (const auto equivalent = ShiftJISEquivalents().constFind(c);
            equivalent != ShiftJISEquivalents().constEnd() && !hasForm(c))
            c = *equivalent;
    if (std::all_of(composedPoints.begin(), composedPoints.end(), [&](uint c) { return hasForm(c); }))
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(composedPoints.constData()), composedPoints.size());
    // A composed code point without a form is taken apart (é as e and its accent), so that a
    // composed and a decomposed text are written alike.
    QList<uint> points;
    for (const char32_t c : composedPoints) {
        if (hasForm(c))
            points.append(c);
        else
            points.append(QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4());
    }
    QString kept;
    bool dropped = false;
    for (qsizetype k = 0; k < points.size(); ++k) {
        const char32_t c = points[k];
        if (hasForm(c)) {
            kept.append(QString::fromUcs4(&c, 1));
        } else if (ShowsNothing(c)) {
            dropped = true;
        } else if (c == 0x3099 || c == 0x309A) {
            // Its spacing form, as wide as the kana it follows.
            const bool half = k > 0 && IsHalfWidthKana(points[0]);
            kept.append(QChar(half ? (c == 0x3099 ? 0xFF9E : 0xFF9F) : (c == 0x3099 ? 0x309B : 0x309C)));
        } else if (!kept.isEmpty() && QChar::isMark(c)) {
            dropped = true; // the base it marks stays
        } else if (k == 0 && IsBlank(c)) {
            kept.append(u' ');
        } else {
            lost(ShiftJISLoss::kReplaced);
            return QStringLiteral("?");
        }
    }
    lost(dropped ? ShiftJISLoss::kReduced : ShiftJISLoss::kChanged);
    return kept;
}
