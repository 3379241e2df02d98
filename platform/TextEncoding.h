#pragma once
// Encoding detection and conversion for text files: Shift-JIS (Windows code page 932 through
// iconv "CP932"), UTF-16 in either byte order and UTF-8 with or without a byte-order mark.
// Decoding is strict: a byte sequence that is not valid in the encoding is an error, never
// replaced. Encoding to Shift-JIS goes by character (CGraphemes): one that has no Shift-JIS form
// as it stands is written in its composed form where that has one (か with U+3099 as が, Å as the
// code page's Ångström sign, 凞 as its compatibility ideograph); else,
// its composed code points without a form taken apart (é as e and U+0301), without
// what shows nothing (variation selectors, joiners, direction marks, a zero-width space: Unicode's
// default-ignorable code points) and without combining marks that have no form (葛 with U+E0100 as
// 葛, 商 with a zero-width non-joiner as 商, é as e); a space for a blank (a no-break space); a voiced or
// semi-voiced mark as its spacing form (ｶ with U+3099 as ｶﾞ, か with U+309A as か゜); and as one
// "?" where a visible code point of it has no form. Each is reported, so the caller can log it.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class CTextEncoding {
public:
    // Encoding codes as the style sheet, the readers and the dialogs hold them.
    enum Code : short {
        kAuto = 0,      // detect
        kShiftJIS = 2,
        kUtf16LE = 3,
        kUtf16BE = 4,
        kUtf8Bom = 5,
        kUtf8 = 6,      // without byte-order mark
    };

    enum class Error {
        None,
        CannotRead,     // the file is missing or cannot be read
        InvalidBytes,   // a byte sequence that the encoding does not allow
        Truncated,      // the text ends inside a multi-byte sequence or a UTF-16 unit
        LoneSurrogate,  // UTF-16 with a surrogate that has no partner
        UnknownCode,    // not one of the codes 2 to 6
        CannotWrite,    // the target file cannot be written
    };

    struct Result {
        Error error = Error::None;
        qint64 offset = 0;   // byte offset (from 0) of the fault in the source, where it has one
        qint64 line = 0;     // its line (1-based, as LineOf counts) where the fault is in the text, else 0
        bool ok() const { return error == Error::None; }
    };

    // True for the codes 2 to 6.
    static bool IsKnownCode(int code);
    // "シフトJIS", "Unicode", "UnicodeBE", "UTF-8", "UTF-8N"; "自動選択" for 0; empty otherwise.
    static QString CodeName(int code);
    // A short description of an error for messages and the log: where ("12 行目（345 バイト目）",
    // the byte counted from 1) and what.
    static QString ErrorText(const Result& result);

    // The detected code of a text: 3 or 4 for a UTF-16 mark, 5 for a UTF-8 mark, 6 for valid
    // UTF-8 with a non-ASCII character, 3 or 4 for UTF-16 whose zero bytes show it plainly,
    // 2 for everything else (pure ASCII and empty text included). Bytes that are valid in UTF-8
    // and in Shift-JIS alike are Shift-JIS where UTF-8 reads no more than ASCII and Latin letters
    // that stand apart from ASCII letters (è and ĳŲ as fields, not café) and Shift-JIS no more
    // than ASCII and Japanese (ﾃｨ, ﾄｳﾅｲ, kana, kanji, full-width forms): Japanese data is what the
    // program reads. Any other UTF-8 stays UTF-8.
    static int DetectBuffer(QByteArrayView bytes);
    // DetectBuffer for a text declared `declared`: that code where the bytes are what detection
    // cannot tell apart from it. Pure ASCII and empty text are valid in Shift-JIS and in UTF-8 with
    // or without its mark alike, so they are any of these three as declared; bytes valid in both
    // that detection takes for Shift-JIS by their letters are UTF-8 without mark (6) to a text
    // declared UTF-8 with or without it.
    static int DetectBuffer(QByteArrayView bytes, int declared);
    // The detected code of a file (DetectBuffer with `declared`); -1 when the file cannot be read,
    // with the system's reason (CFileReason) in *why when that is given.
    static int DetectFile(const QString& path, QString* why = nullptr, int declared = kAuto);

    // Strict UTF-8 validation (no overlong forms, surrogates or values above U+10FFFF).
    // Returns the offset of the first invalid byte, or -1 when the whole text is valid.
    static qsizetype FindInvalidUtf8(QByteArrayView bytes);

    // Decodes bytes in the given code (2 to 6) to UTF-16. A byte-order mark of the code is
    // skipped; for the Unicode codes 3 to 6 a mark decides the form, as the file says it. On failure
    // `out` is left empty.
    static Result Decode(QByteArrayView bytes, int code, QString& out);

    // UTF-16 from byte `skip` on, without looking for a byte-order mark there (a U+FEFF that
    // follows the mark is text). A lone surrogate or an odd byte count is a fault.
    static Result DecodeUtf16(QByteArrayView bytes, bool bigEndian, qsizetype skip, QString& out);

    // The line (1-based) of the character at `index`. A line ends in LF, in CRs and LF (CR LF and
    // CR CR LF are one line end each), or in a CR that no LF follows.
    static qsizetype LineOf(QStringView text, qsizetype index);

    // Converts a file in the given code (0 detects) into a UTF-16LE file that begins with FF FE.
    // The target may be the source itself; it is replaced only when the whole file was written.
    static Result ConvertFileToUtf16(const QString& source, int code, const QString& target);

    // Reads a whole file; false when it cannot be read, with the system's reason in *why when
    // that is given.
    static bool ReadFileBytes(const QString& path, QByteArray& bytes, QString* why = nullptr);

    // A character (as CGraphemes parts the text) that Shift-JIS output did not write as the text
    // holds it. One written in its composed form loses nothing.
    struct ShiftJISLoss {
        enum Kind : unsigned char {
            kReplaced, // written as "?"
            kReduced,  // written without code points that show nothing or marks that have no form
                       // (葛 with U+E0100 as 葛), or not at all where it shows nothing (a zero-width space)
            kChanged,  // written in a near form: a blank as a space, a voiced mark in its spacing form
        };
        Kind kind = kReplaced;
        QString character;
        qsizetype at = 0; // where it starts in the text encoded
        bool operator==(const ShiftJISLoss&) const = default;
    };
    struct ShiftJISLosses {
        QList<ShiftJISLoss> items; // in the order met
        bool isEmpty() const { return items.isEmpty(); }
        // The characters of one kind, in the order met.
        QStringList Characters(ShiftJISLoss::Kind kind) const;
    };

    // UTF-16 to Shift-JIS, character by character as the header says (a lone surrogate is a
    // character without a form); what is lost is appended to `losses` when that is given.
    static QByteArray EncodeShiftJIS(QStringView text, ShiftJISLosses* losses = nullptr);

    // What Shift-JIS output writes for a character that has no form as it stands, given whether a
    // code point has one: its composed form (CGraphemes::Composed), each code point without a form
    // as the canonically equal one the code page holds (Å U+00C5 as U+212B, 凞 U+51DE as U+FA15),
    // where every code point of that has a form; else
    // the code points of that which have one, those without one taken apart (NFD), without the
    // code points that show nothing and (after a base) the combining marks that have none, a space for a blank and the spacing form of a
    // voiced or semi-voiced mark; "?" where another code point has none. The character is
    // text[start, end); what that loses is appended to `losses` when that is given.
    static QString SubstituteShiftJIS(QStringView text, qsizetype start, qsizetype end,
                                      const std::function<bool(char32_t)>& hasForm, ShiftJISLosses* losses);
};
