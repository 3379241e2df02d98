// Any bytes as a style sheet file. Input that does not start with a byte-order mark is taken as
// UTF-8 text and written in the file's own form (FF FE, UTF-16LE, CR LF), so the fuzzer works on
// the markup itself; input with FF FE goes to the file unchanged. A sheet that opens must save, the
// saved file must open again, and once read back, saving must give the same bytes each time.
// Seeds: tests/data/ksx
#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

namespace {
QByteArray FileForm(QByteArrayView input)
{
    if (input.startsWith("\xFF\xFE"))
        return input.toByteArray();
    QString text = QString::fromUtf8(input);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    return CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

// Opens the sheet at `from` and saves it to `to`; aborts when an opened sheet does not save.
bool OpenAndSave(const QString& from, const QString& to)
{
    CKSX doc(from);
    if (doc.Open() != CKSX::kOpened)
        return false;
    if (doc.Save(to) != 0)
        std::abort();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::WriteInput(QStringLiteral("fuzz.ksx"), FileForm(FuzzSupport::Bytes(data, size)));
    const QString first = FuzzSupport::FilePath(QStringLiteral("fuzz_saved1.ksx"));
    const QString second = FuzzSupport::FilePath(QStringLiteral("fuzz_saved2.ksx"));
    const QString third = FuzzSupport::FilePath(QStringLiteral("fuzz_saved3.ksx"));
    if (!OpenAndSave(path, first))
        return 0;
    // Reading completes what a sheet leaves out (a layout document's chosen section joins its
    // list), so the first save may differ from the input; from then on a save must be stable.
    if (!OpenAndSave(first, second) || !OpenAndSave(second, third))
        std::abort(); // a saved sheet that does not open
    if (ReadAll(second) != ReadAll(third))
        std::abort(); // saving changed what was read back
    return 0;
}
