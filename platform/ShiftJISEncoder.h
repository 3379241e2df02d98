#pragma once
// Encodes UTF-16 text in Shift-JIS (Windows code page 932) as CTextEncoding::EncodeShiftJIS does,
// for a writer that encodes much text: each UTF-16 unit is converted by iconv once, the first time
// it is met, and looked up in a table from then on.
#include <QByteArray>
#include <QList>
#include <QStringView>

#include <cstdint>
#include <vector>

class CShiftJISEncoder {
public:
    CShiftJISEncoder();
    ~CShiftJISEncoder();
    CShiftJISEncoder(const CShiftJISEncoder&) = delete;
    CShiftJISEncoder& operator=(const CShiftJISEncoder&) = delete;

    // Appends the Shift-JIS form of `text` to `out`. Every character without one (a lone
    // surrogate included) becomes "?" and its code point is appended to `unmappable` when given.
    void Encode(QStringView text, QByteArray& out, QList<char32_t>* unmappable);

private:
    // The bytes of one character through iconv; false when it has no Shift-JIS form.
    bool Convert(const char16_t* units, int count, QByteArray& bytes);

    void* m_cd; // iconv_t
    // Per UTF-16 unit: 0 not converted yet; else kKnown, the byte count (0 for none) << 16 and
    // up to two bytes.
    std::vector<uint32_t> m_table;
};
