/*
 * Turns text into UTF-16LE and passes it through a memory buffer to a CFileWriter. Open puts the
 * mark into the buffer, Write adds to it and empties it at 1 MiB, and Commit sends the rest before
 * it finishes the file. AppendLine takes another way: it adds to the existing file in place.
 */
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

int CUtf16TextFile::WriteWhole(const QString& path, QStringView text, QString* error)
{
    CUtf16TextFile f;
    // Write returns nothing, so Commit alone tells whether the text was written; the comma makes
    // its result the value.
    const int result = f.Open(path) != 0 ? 1 : (f.Write(text), f.Commit());
    if (result != 0 && error)
        *error = f.ErrorString();
    return result;
}

int CUtf16TextFile::AppendLine(const QString& path, QStringView line)
{
    QFile f(path);
    // Unbuffered, so that the count from write() is what the system took and not what Qt's buffer
    // accepted.
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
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
    m_buffer.clear();
    if (m_file.Open(path) != 0)
        return 1;
    m_buffer = Bom();
    return 0;
}

void CUtf16TextFile::Write(QStringView text)
{
    // After a failed write further text is dropped, so the buffer does not grow for a file that
    // cannot be completed.
    if (!m_file.IsOpen() || m_file.Failed())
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
    if (!m_buffer.isEmpty())
        m_file.Write(m_buffer);
    m_buffer.resize(0); // keeps its room for the next lines
}

int CUtf16TextFile::Commit()
{
    if (m_file.IsOpen())
        Flush();
    m_buffer.clear();
    return m_file.Commit();
}

void CUtf16TextFile::Discard()
{
    m_file.Discard();
    m_buffer.clear();
}
