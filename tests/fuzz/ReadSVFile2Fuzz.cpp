// The delimited text reader over any bytes. The first byte picks the encoding code (unknown
// codes included) and the delimiter; the rest is the file.
// Seeds: tests/data/decryption
#include "core/ReadSVFile2.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const short kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7};
    static const char* const kDelimiters[] = {",", "\\t", "\t,", ";|", " ", ",,"};
    const short code = kCodes[data[0] % 8];
    const QString delimiter = QString::fromLatin1(kDelimiters[(data[0] / 8) % 6]);
    const QString path = FuzzSupport::WriteInput(QStringLiteral("fuzz_input.txt"), FuzzSupport::Bytes(data + 1, size - 1));

    CReadSVFile2 reader(path, code, delimiter);
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 0;
    const qsizetype length = reader.GetFileTextView().size();
    qsizetype records = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            break;
        qsizetype chars = 0;
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            chars += reader.GetFieldView(i).size();
        // A record is never longer than the text, and every record consumes at least one
        // character, or the caller's loop never ends.
        if (chars > length || ++records > length + 1)
            std::abort();
    }
    return 0;
}
