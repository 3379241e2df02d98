#pragma once
// The streams of a compound file, the container of legacy workbooks, read from its bytes: the
// header, the sector allocation table (with its extension chain), the directory, and the short
// streams kept in the root entry's container. Every sector number, chain and size is checked
// against the file: a chain that leaves the file, runs into a special sector or loops, and a
// stream longer than its chain, are damage. Nothing outside the given bytes is read.
// OneStreamFile writes the simplest compound file around one stream.
#include <QByteArray>
#include <QString>
#include <QVector>

class CXlsCompoundFile {
public:
    // 0 success, 1 failure with ErrorText(). The bytes must outlive the object.
    int Load(const QByteArray& bytes);
    // The stream of that name below the root (names compare case-insensitively).
    // 0 success, 1 when it is damaged, 2 when there is none; ErrorText() says why.
    int ReadStream(const QString& name, QByteArray* out);
    // A compound file that holds only that stream, in 4096-byte sectors laid out in order, its
    // allocation table in the header's list; padded with zeros to the cutoff of short streams,
    // so that it is never one. Empty when the stream is too large for that table.
    static QByteArray OneStreamFile(const QString& name, const QByteArray& stream);
    QString ErrorText() const { return m_error; }

private:
    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };
    int Fail(const QString& text)
    {
        m_error = text;
        return 1;
    }
    // The sectors of a chain in order, at most `limit` of them; false on damage.
    bool Chain(const QVector<quint32>& table, quint32 start, qsizetype limit, QVector<quint32>* out) const;
    // The bytes of a chain of regular sectors, cut to `size`.
    int ReadChain(quint32 start, quint64 size, QByteArray* out);
    int ReadDirectory();

    const QByteArray* m_bytes = nullptr;
    qint64 m_sectorSize = 512;
    qint64 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    QVector<Entry> m_entries;
    QByteArray m_miniStream;
    bool m_miniLoaded = false;
    QString m_error;
};
