// Any profile file: reading it either refuses the file naming why (bytes that are no text, a NUL)
// and leaves the profile empty, or succeeds; then setting a key and saving it never fails, and the
// saved file reads back with the key set.
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::WriteInput(QStringLiteral("fuzz.ini"), FuzzSupport::Bytes(data, size));
    CIniFile ini;
    CIniFile::LoadFault fault;
    if (ini.Load(path, &fault) != 0) {
        const bool named = !fault.readError.isEmpty() || !fault.decode.ok() || fault.nulLine > 0;
        if (!named || !ini.Text().isEmpty())
            std::abort();
        return 0;
    }
    ini.GetString(QStringLiteral("SECTION"), QStringLiteral("KEY"));
    ini.SetString(QStringLiteral("Section"), QStringLiteral("Key"), QStringLiteral("value"));
    if (ini.GetString(QStringLiteral("section"), QStringLiteral("key")) != QStringLiteral("value"))
        std::abort();
    const QString saved = FuzzSupport::FilePath(QStringLiteral("fuzz_saved.ini"));
    if (ini.Save(saved) != 0)
        std::abort();
    CIniFile again;
    if (again.Load(saved) != 0 || again.GetString(QStringLiteral("SECTION"), QStringLiteral("KEY")) != QStringLiteral("value"))
        std::abort();
    return 0;
}
