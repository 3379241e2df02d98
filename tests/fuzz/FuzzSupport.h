#pragma once
// What every fuzz target needs once per process: a core application, a throw-away installation
// (ZWT_HOME) and message boxes that answer without a user.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace FuzzSupport {
void Init(int* argc, char*** argv);
// A file of the installation, ends without "/".
QString FilePath(const QString& name);
// Writes the bytes to a file of the installation and returns its path.
QString WriteInput(const QString& name, QByteArrayView bytes);
inline QByteArrayView Bytes(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}
} // namespace FuzzSupport

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
