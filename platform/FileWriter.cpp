#include "platform/FileWriter.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {
qint64 g_failAfter = -1;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

void CFileWriter::InjectFailureAfter(qint64 bytes) { g_failAfter = bytes; }

CFileWriter::~CFileWriter() { Discard(); }

int CFileWriter::Fail(const QString& why)
{
    m_failed = true;
    if (m_error.isEmpty())
        m_error = why;
    return 1;
}

// Qt's own text when it recorded one, else the system's for errno.
QString CFileWriter::Reason(int error) const
{
    if (m_file && m_file->error() != QFileDevice::NoError) {
        const QString text = m_file->errorString();
        if (!text.isEmpty() && text != QLatin1String("Unknown error"))
            return text;
    }
    return SystemReason(error != 0 ? error : EIO);
}

int CFileWriter::Open(const QString& path)
{
    Discard();
    m_failed = false;
    m_error.clear();
    m_written = 0;
    m_failAfter = g_failAfter;
    if (path.isEmpty())
        return Fail(QStringLiteral("No file name"));
    if (QFileInfo(path).isDir())
        return Fail(SystemReason(EISDIR));
    m_file = std::make_unique<QSaveFile>(path);
    // Unbuffered, so that a failed write shows in write()'s count; a buffered one would only be
    // lost inside commit(), which still renames the cut file over the old one.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString why = m_file->errorString();
        m_file.reset();
        return Fail(why);
    }
    return 0;
}

int CFileWriter::Write(QByteArrayView bytes)
{
    if (!m_file || m_failed)
        return 1;
    const char* p = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        qint64 chunk = left;
        bool injected = false;
        if (m_failAfter >= 0 && m_written + chunk > m_failAfter) {
            chunk = m_failAfter - m_written;
            injected = true;
        }
        errno = 0;
        const qint64 n = chunk > 0 ? m_file->write(p, chunk) : 0;
        if (n > 0) {
            p += n;
            left -= n;
            m_written += n;
            continue; // a short write is tried again, so the system says why it stopped
        }
        if (injected)
            return Fail(SystemReason(ENOSPC));
        return Fail(Reason(errno));
    }
    return 0;
}

int CFileWriter::Commit()
{
    if (!m_file)
        return Fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    if (m_failed) {
        Discard();
        return 1;
    }
    errno = 0;
    if (!m_file->commit()) {
        const QString why = Reason(errno);
        m_file.reset();
        return Fail(why);
    }
    m_file.reset();
    return 0;
}

void CFileWriter::Discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

int CFileWriter::WriteWhole(const QString& path, QByteArrayView bytes, QString* error)
{
    CFileWriter f;
    const int result = f.Open(path) != 0 || f.Write(bytes) != 0 || f.Commit() != 0 ? 1 : 0;
    if (result != 0 && error)
        *error = f.ErrorString();
    return result;
}
