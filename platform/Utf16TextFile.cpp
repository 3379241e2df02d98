#include "platform/Utf16TextFile.h"

#include <QFile>
#include <cstring>

namespace {
constexpr qsizetype kFlushSize = 1 << 20;
}

QByteArray CUtf16TextFile::Encode(QStringView text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char* p = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *p++ = char(u & 0xFF);
        *p++ = char(u >> 8);
    }
    return out;
}

int CUtf16TextFile::WriteWhole(const QString& path, QStringView text)
{
    CUtf16TextFile f;
    if (f.Open(path) != 0)
        return 1;
    f.Write(text);
    return f.Commit();
}

int CUtf16TextFile::AppendLine(const QString& path, QStringView line)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append))
        return 1;
    QByteArray bytes;
    if (f.size() == 0)
        bytes = Bom();
    bytes += Encode(line);
    bytes += Encode(u"\r\n");
    return f.write(bytes) == bytes.size() ? 0 : 1;
}

CUtf16TextFile::~CUtf16TextFile() { Discard(); }

int CUtf16TextFile::Open(const QString& path)
{
    m_file = std::make_unique<QSaveFile>(path);
    m_failed = false;
    m_buffer.clear();
    // Unbuffered: a short write (disk full) must show in write()'s count; a buffered one
    // would only be lost inside commit(), which still renames the cut file over the old one.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_failed = true;
        return 1;
    }
    m_buffer = Bom();
    return 0;
}

void CUtf16TextFile::Write(QStringView text)
{
    if (!m_file || m_failed)
        return;
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + text.size() * 2);
    char* p = m_buffer.data() + old;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *p++ = char(u & 0xFF);
        *p++ = char(u >> 8);
    }
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CUtf16TextFile::WriteLine(QStringView line)
{
    Write(line);
    Write(u"\r\n");
}

void CUtf16TextFile::Flush()
{
    if (!m_file || m_failed || m_buffer.isEmpty())
        return;
    if (m_file->write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

int CUtf16TextFile::Commit()
{
    if (!m_file)
        return 1;
    Flush();
    const bool ok = !m_failed && m_file->commit();
    m_file.reset();
    return ok ? 0 : 1;
}

void CUtf16TextFile::Discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_buffer.clear();
}

QString CUtf16TextFile::ErrorString() const { return m_file ? m_file->errorString() : QString(); }
