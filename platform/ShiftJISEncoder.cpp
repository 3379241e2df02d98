#include "platform/ShiftJISEncoder.h"

#include <iconv.h>

namespace {
constexpr uint32_t kKnown = 1u << 31;
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
} // namespace

CShiftJISEncoder::CShiftJISEncoder() : m_cd(iconv_open("CP932", "UTF-16LE")), m_table(size_t(1) << 16, 0) {}

CShiftJISEncoder::~CShiftJISEncoder()
{
    if (static_cast<iconv_t>(m_cd) != kNoDescriptor)
        iconv_close(static_cast<iconv_t>(m_cd));
}

bool CShiftJISEncoder::Convert(const char16_t* units, int count, QByteArray& bytes)
{
    bytes.clear();
    const iconv_t cd = static_cast<iconv_t>(m_cd);
    if (cd == kNoDescriptor)
        return false;
    char buffer[16];
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = size_t(count) * 2;
    char* dst = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1) && inLeft == 0
                    && iconv(cd, nullptr, nullptr, &dst, &outLeft) != size_t(-1);
    if (ok)
        bytes = QByteArray(buffer, dst - buffer);
    return ok;
}

void CShiftJISEncoder::Encode(QStringView text, QByteArray& out, QList<char32_t>* unmappable)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // Written in place: two bytes per unit at most, except the rare forms that iconv gives longer.
    qsizetype o = out.size();
    out.resize(o + n * 2);
    char* d = out.data();
    auto put = [&](const char* bytes, qsizetype count) {
        if (o + count > out.size()) {
            out.resize(o + count + n);
            d = out.data();
        }
        for (qsizetype k = 0; k < count; ++k)
            d[o++] = bytes[k];
    };
    auto none = [&](char32_t cp) {
        if (unmappable)
            unmappable->append(cp);
        put("?", 1);
    };
    QByteArray bytes;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (IsHigh(u) || IsLow(u)) {
            // Outside the table: a pair is converted as it is, a lone surrogate has no form.
            if (IsHigh(u) && i + 1 < n && IsLow(p[i + 1])) {
                if (Convert(p + i, 2, bytes))
                    put(bytes.constData(), bytes.size());
                else
                    none(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00));
                ++i;
            } else {
                none(u);
            }
            continue;
        }
        uint32_t& entry = m_table[u];
        if (entry == 0) {
            if (!Convert(&u, 1, bytes) || bytes.isEmpty()) {
                entry = kKnown;
            } else if (bytes.size() <= 2) {
                entry = kKnown | uint32_t(bytes.size()) << 16 | uchar(bytes[0]);
                if (bytes.size() == 2)
                    entry |= uint32_t(uchar(bytes[1])) << 8;
            } else {
                put(bytes.constData(), bytes.size()); // a longer form is converted each time
                continue;
            }
        }
        const uint32_t count = (entry >> 16) & 0xFF;
        if (count == 0) {
            none(u);
        } else if (o + 2 <= out.size()) {
            d[o++] = char(entry & 0xFF);
            if (count == 2)
                d[o++] = char((entry >> 8) & 0xFF);
        } else {
            const char pair[2] = {char(entry & 0xFF), char((entry >> 8) & 0xFF)};
            put(pair, count);
        }
    }
    out.resize(o);
}
