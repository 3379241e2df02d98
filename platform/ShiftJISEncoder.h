#pragma once
// Encodes UTF-16 text in Shift-JIS (Windows code page 932) as CTextEncoding::EncodeShiftJIS does,
// for a writer that encodes much text: each UTF-16 unit is converted by iconv once, the first time
// it is met, and looked up in a table from then on; so is what a character without a form is
// written as. Characters are taken as CGraphemes parts the text only where a code point has no
// form: a text cut into pieces must be cut between characters.
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class CShiftJISEncoder {
public:
    CShiftJISEncoder();
    ~CShiftJISEncoder();
    CShiftJISEncoder(const CShiftJISEncoder&) = delete;
    CShiftJISEncoder& operator=(const CShiftJISEncoder&) = delete;

    // Appends the Shift-JIS form of `text` to `out`, a character without one as
    // CTextEncoding::SubstituteShiftJIS says; what is lost is appended to `losses` when given.
    void Encode(QStringView text, QByteArray& out, CTextEncoding::ShiftJISLosses* losses);

private:
    static constexpr int kMaxForm = 16; // bytes of one code point's form at most
    // The form of one or two UTF-16 units through iconv into `form`: its byte count, or -1 when
    // they have none.
    int Convert(const char16_t* units, int count, char* form);
    // The form of the code point at p[i] into `form`: its byte count, or -1 when it has none;
    // *width is the units it takes.
    int FormAt(const char16_t* p, qsizetype i, qsizetype n, char* form, int* width);
    // The table entry of a unit outside the surrogates, converted the first time.
    uint32_t Entry(char16_t u);

    void* m_cd; // iconv_t
    // Per UTF-16 unit: 0 not converted yet; else kKnown, the byte count (0 for none) << 16 and
    // up to two bytes, or kLonger for a form that is converted each time.
    std::vector<uint32_t> m_table;
    // What a character without a form as it stands is written as, worked out the first time it
    // is met: its bytes and what that loses (a ShiftJISLoss::Kind, -1 for nothing).
    struct CSubstitute {
        QByteArray bytes;
        int kind = -1;
    };
    QHash<QString, CSubstitute> m_substitutes;
};
