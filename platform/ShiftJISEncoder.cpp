/*
 * Turns UTF-16 text into CP932 bytes appended to the caller's array. Encode copies forms from a
 * table that Entry fills through Convert on first use; surrogates, longer forms and a full array
 * go through FormAt. Where a code point has no form, the bytes already written of its character
 * are taken back and a remembered substitute goes in. Encode changes the descriptor's state, table
 * and substitutes, so threads must not share an object unguarded.
 */
#include "platform/ShiftJISEncoder.h"

#include "platform/Graphemes.h"

#include <QString>

#include <iconv.h>

namespace {
// Set in every converted entry, so a unit without a form still differs from 0 and is not sent to
// iconv again.
constexpr uint32_t kKnown = 1u << 31;
constexpr uint32_t kLonger = 1u << 30;
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
} // namespace

CShiftJISEncoder::CShiftJISEncoder() : m_cd(iconv_open("CP932", "UTF-16LE")), m_table(size_t(1) << 16, 0) {}

CShiftJISEncoder::~CShiftJISEncoder()
{
    if (static_cast<iconv_t>(m_cd) != kNoDescriptor)
        iconv_close(static_cast<iconv_t>(m_cd));
}

int CShiftJISEncoder::Convert(const char16_t* units, int count, char* form)
{
    const iconv_t cd = static_cast<iconv_t>(m_cd);
    if (cd == kNoDescriptor)
        return -1;
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = size_t(count) * 2;
    char* dst = form;
    size_t outLeft = kMaxForm;
    // Returns the descriptor to its initial state, so that an earlier conversion that failed
    // midway cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Success needs all input consumed, then a flush of what iconv may still hold back. A form
    // longer than kMaxForm fails too.
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1) && inLeft == 0
                    && iconv(cd, nullptr, nullptr, &dst, &outLeft) != size_t(-1);
    return ok ? int(dst - form) : -1;
}

uint32_t CShiftJISEncoder::Entry(char16_t u)
{
    uint32_t& entry = m_table[u];
    if (entry == 0) {
        char form[kMaxForm];
        const int count = Convert(&u, 1, form);
        // The first byte sits in the lowest bits: U+3042, 82 A0 in CP932, becomes 0x8002A082.
        if (count <= 0)
            entry = kKnown;
        else if (count <= 2)
            entry = kKnown | uint32_t(count) << 16 | uchar(form[0]) | (count == 2 ? uint32_t(uchar(form[1])) << 8 : 0);
        else
            entry = kKnown | kLonger;
    }
    return entry;
}

int CShiftJISEncoder::FormAt(const char16_t* p, qsizetype i, qsizetype n, char* form, int* width)
{
    const char16_t u = p[i];
    *width = 1;
    if (QChar::isSurrogate(u)) {
        // Outside the table: a pair is converted as it is, a lone surrogate has no form.
        if (!QChar::isHighSurrogate(u) || i + 1 >= n || !QChar::isLowSurrogate(p[i + 1]))
            return -1;
        *width = 2;
        return Convert(p + i, 2, form);
    }
    const uint32_t entry = Entry(u);
    if (entry & kLonger)
        return Convert(p + i, 1, form);
    const int count = int(entry >> 16) & 0xFF;
    if (count == 0)
        return -1;
    form[0] = char(entry & 0xFF);
    form[1] = char((entry >> 8) & 0xFF);
    return count;
}

void CShiftJISEncoder::Encode(QStringView text, QByteArray& out, CTextEncoding::ShiftJISLosses* losses)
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
    const auto hasForm = [&](char32_t c) {
        const QString point = QString::fromUcs4(&c, 1);
        char form[kMaxForm];
        int width = 0;
        return FormAt(reinterpret_cast<const char16_t*>(point.utf16()), 0, point.size(), form, &width) >= 0;
    };
    char form[kMaxForm];
    int width = 1;
    qsizetype resume = 0; // a character boundary: nothing before it is written again
    for (qsizetype i = 0; i < n;) {
        const char16_t u = p[i];
        if (!QChar::isSurrogate(u)) {
            const uint32_t entry = m_table[u] != 0 ? m_table[u] : Entry(u);
            const uint32_t count = entry >> 16 & 0xFF;
            // A longer form shows count 0 here, as kLonger lies outside the masked bits, and goes
            // to FormAt. Without room for two bytes, put below enlarges the array.
            if (count != 0 && o + 2 <= out.size()) {
                d[o++] = char(entry & 0xFF);
                if (count == 2)
                    d[o++] = char((entry >> 8) & 0xFF);
                ++i;
                continue;
            }
        }
        const int count = FormAt(p, i, n, form, &width);
        if (count >= 0) {
            put(form, count);
            i += width;
            continue;
        }
        // No form for the code point at i: its character is written whole in its place, so what
        // was written of it already goes.
        qsizetype start = 0, end = 0;
        CGraphemes::CharacterAt(text, i, &start, &end, resume);
        // Measures again what was written from start to i and steps back over it. If U+304B (82
        // A9) and a following U+3099, which has no form, are one character, o drops by 2.
        for (qsizetype k = start; k < i; k += width)
            o -= FormAt(p, k, n, form, &width);
        // Shares the memory of text and serves for the lookup only; the hash and the losses get
        // deep copies, as text may be gone later.
        const QString character = QString::fromRawData(reinterpret_cast<const QChar*>(p + start), end - start);
        auto known = m_substitutes.constFind(character);
        if (known == m_substitutes.constEnd()) {
            CTextEncoding::ShiftJISLosses lost;
            const QString substitute = CTextEncoding::SubstituteShiftJIS(character, 0, character.size(), hasForm, &lost);
            CSubstitute entry;
            for (qsizetype k = 0; k < substitute.size(); k += width) {
                const int written = FormAt(reinterpret_cast<const char16_t*>(substitute.utf16()), k, substitute.size(), form, &width);
                entry.bytes.append(form, written);
            }
            entry.kind = lost.isEmpty() ? -1 : lost.items.front().kind;
            known = m_substitutes.insert(QString(character.constData(), character.size()), entry);
        }
        put(known->bytes.constData(), known->bytes.size());
        if (losses != nullptr && known->kind >= 0)
            losses->items.append({CTextEncoding::ShiftJISLoss::Kind(known->kind), QString(character.constData(), character.size()), start});
        // The step back counts forms of the source text, which may differ in length from a
        // substitute, so it must not reach before this point.
        i = resume = end;
    }
    out.resize(o);
}
