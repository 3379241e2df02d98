// Detection and strict decoding of any bytes in every code; valid UTF-8 must decode to itself, and
// where detected as Shift-JIS, decode as Shift-JIS; the table-driven Shift-JIS encoder writes what
// the whole-text encoding writes.
// Seeds: tests/data/decryption
#include "platform/ShiftJISEncoder.h"
#include "platform/TextEncoding.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = FuzzSupport::Bytes(data, size);
    const int detected = CTextEncoding::DetectBuffer(bytes);
    if (!CTextEncoding::IsKnownCode(detected))
        std::abort();
    for (int code = 0; code <= 7; ++code) {
        QString text;
        const CTextEncoding::Result r = CTextEncoding::Decode(bytes, code, text);
        if (!r.ok() && (!text.isEmpty() || r.offset < 0 || r.offset > qint64(size)))
            std::abort();
        if (r.ok()) {
            CTextEncoding::ShiftJISLosses expectedLosses, losses;
            const QByteArray expected = CTextEncoding::EncodeShiftJIS(text, &expectedLosses);
            CShiftJISEncoder encoder;
            QByteArray out;
            encoder.Encode(text, out, &losses);
            if (out != expected || losses.items != expectedLosses.items)
                std::abort();
        }
    }
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!marked && CTextEncoding::FindInvalidUtf8(bytes) < 0) {
        QString text;
        if (!CTextEncoding::Decode(bytes, CTextEncoding::kUtf8, text).ok() || text.toUtf8() != bytes)
            std::abort();
        // Valid UTF-8 detected as Shift-JIS reads as Shift-JIS, and as UTF-8 where declared so.
        if (detected == CTextEncoding::kShiftJIS
            && (!CTextEncoding::Decode(bytes, CTextEncoding::kShiftJIS, text).ok()
                || CTextEncoding::DetectBuffer(bytes, CTextEncoding::kUtf8) != CTextEncoding::kUtf8))
            std::abort();
    }
    return 0;
}
