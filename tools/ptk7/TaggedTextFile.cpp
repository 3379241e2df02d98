#include "tools/ptk7/TaggedTextFile.h"

#include "platform/TextEncoding.h"

#include <QFile>

int CTaggedTextFile::Read(const QString& path, QString& text, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the tagged text cannot be read: %1 (%2)").arg(path, f.errorString());
        return 1;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("the tagged text cannot be read: %1 (%2)").arg(path, f.errorString());
        return 1;
    }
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
