#pragma once
// Encoding detection and conversion for text files: Shift-JIS (Windows code page 932 through
// iconv "CP932"), UTF-16 in either byte order and UTF-8 with or without a byte-order mark.
// Decoding is strict: a byte sequence that is not valid in the encoding is an error, never
// replaced. Encoding to Shift-JIS goes by character (CGraphemes): one that has no Shift-JIS form
// as it stands is written in its composed form where that has one (か with U+3099 as が), as its
// base where only its variation selectors or combining marks have none (葛 with U+E0100 as 葛), and
// as one "?" otherwise; each is reported, so the caller can log it.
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
    // 2 for everything else (pure ASCII and empty text included).
    static int DetectBuffer(QByteArrayView bytes);
    // The detected code of a file; -1 when the file cannot be read, with the system's reason
    // (CFileReason) in *why when that is given.
    static int DetectFile(const QString& path, QString* why = nullptr);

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

    // What Shift-JIS output could not write as the text holds it, a character (as CGraphemes parts
    // the text) per entry, in the order met: written as "?", or as its base without the selectors
    // or marks that have no form. A character written in its composed form loses nothing.
    struct ShiftJISLosses {
        QStringList replaced;
        QStringList reduced;
        bool isEmpty() const { return replaced.isEmpty() && reduced.isEmpty(); }
    };

    // UTF-16 to Shift-JIS, character by character as the header says (a lone surrogate is a
    // character without a form); what is lost is appended to `losses` when that is given.
    static QByteArray EncodeShiftJIS(QStringView text, ShiftJISLosses* losses = nullptr);

    // What Shift-JIS output writes for a character that has no form as it stands, given whether a
    // code point has one: its composed (NFC) form where every code point of that has a form; its
    // code points that have one where the others are variation selectors or combining marks after
    // a base that has one; else "?". What that loses is appended to `losses` when that is given.
    static QString SubstituteShiftJIS(QStringView character, const std::function<bool(char32_t)>& hasForm,
                                      ShiftJISLosses* losses);
};
