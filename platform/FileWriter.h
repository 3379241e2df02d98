#pragma once
// The one checked writer of every file the program puts in place (texts, tables, documents,
// working copies). Bytes go unbuffered into a temporary file beside the target, and Commit renames
// it over the target only after every byte was written and flushed; any failure leaves an earlier
// file exactly as it was. A short write is retried until the system reports why it failed, so
// ErrorString() carries that reason ("No space left on device"), never "Unknown error".
//
// Seam for tests: InjectFailureAfter(n) makes every writer opened afterwards fail once n bytes of
// it have been written, with the reason of a full disk; -1 switches it off.
#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <memory>

class CFileWriter {
public:
    CFileWriter() = default;
    ~CFileWriter();
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    int Open(const QString& path);        // 0 or 1
    bool IsOpen() const { return m_file != nullptr; }
    int Write(QByteArrayView bytes);      // 0, or 1 once a write has failed
    int Commit();                         // 0 when every byte reached the file and it is in place
    void Discard();                       // the target stays as it was
    bool Failed() const { return m_failed; }
    QString ErrorString() const { return m_error; }

    // Open, Write and Commit in one; the reason of a failure goes to *error when given.
    static int WriteWhole(const QString& path, QByteArrayView bytes, QString* error = nullptr);

    static void InjectFailureAfter(qint64 bytes);

private:
    int Fail(const QString& why);
    QString Reason(int error) const;

    std::unique_ptr<QSaveFile> m_file;
    QString m_error;
    qint64 m_written = 0;
    qint64 m_failAfter = -1;
    bool m_failed = false;
};
