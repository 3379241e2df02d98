#pragma once
// Reads a tagged-text file in whatever encoding the program wrote it: a byte-order mark decides
// first, then valid UTF-8 with a non-ASCII character, then UTF-16 without a mark where the zero
// bytes show it plainly, else the Windows code page 932. A byte sequence that is not valid in the
// chosen encoding is an error; nothing is replaced silently.
#include <QByteArray>
#include <QString>

class CTaggedTextFile {
public:
    // 0 on success; 1 with the cause in `error`, and with the system's reason in *readReason
    // when the file itself could not be opened or read.
    static int Read(const QString& path, QString& text, QString& error, QString* readReason = nullptr);
    // The decoding alone; 0 on success.
    static int Decode(const QByteArray& bytes, QString& text, QString& error);
};
