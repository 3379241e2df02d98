// Any data file through decryption: a file without the marker is copied byte for byte, an
// encrypted one loses exactly the marker, and the work copy always holds what was decrypted.
// Seeds: tests/data/decryption
#include "core/Decryption.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = FuzzSupport::Bytes(data, size);
    const QString input = FuzzSupport::WriteInput(QStringLiteral("fuzz_data.txt"), bytes);
    const QString output = FuzzSupport::FilePath(QStringLiteral("fuzz_data.work"));
    CDecryption decryption(input, output);
    if (decryption.DecryptFile() != 0)
        std::abort();
    const QByteArray& plain = decryption.GetData();
    if (!decryption.WasEncrypted() ? plain != bytes : plain.size() != bytes.size() - 2)
        std::abort();
    QFile work(output);
    if (!work.open(QIODevice::ReadOnly) || work.readAll() != plain)
        std::abort();
    return 0;
}
