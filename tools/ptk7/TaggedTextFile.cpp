/*
 * Turns a tagged-text file, or bytes already read, into a string. Read fetches the bytes and
 * leaves the encoding to Decode, whose short cause it wraps with the path.
 */
#include "tools/ptk7/TaggedTextFile.h"

#include "platform/TextEncoding.h"


int CTaggedTextFile::Read(const QString& path, QString& text, QString& error, QString* readReason)
{
    QByteArray bytes;
    QString why;
    if (!CTextEncoding::ReadFileBytes(path, bytes, &why)) {
        error = QStringLiteral("the tagged text cannot be read: %1 (%2)").arg(path, why);
        if (readReason)
            *readReason = why;
        return 1;
    }
    // Decode leaves its cause in error, which is read into the longer message before being
    // overwritten; readReason stays untouched here.
    if (Decode(bytes, text, error) != 0) {
        error = QStringLiteral("the tagged text is in an encoding that cannot be read: %1 (%2)").arg(path, error);
        return 1;
    }
    return 0;
}

int CTaggedTextFile::Decode(const QByteArray& bytes, QString& text, QString& error)
{
    const CTextEncoding::Result r = CTextEncoding::Decode(bytes, CTextEncoding::DetectBuffer(bytes), text);
    if (!r.ok()) {
        error = CTextEncoding::ErrorText(r);
        return 1;
    }
    return 0;
}
