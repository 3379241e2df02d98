#pragma once
// A lock file beside an output, held while this process writes that output. It is made anew
// (never opened when it exists) and holds the process id, program and host, one a line, as
// QLockFile writes them; Unlock and the destructor remove it. A lock whose process is gone is
// taken over. Each write-side call goes through CFileCalls and is checked, so a lock that cannot
// be made says why, with the system's reason.
#include <QByteArray>
#include <QString>

class CLockFile {
public:
    enum Result { kLocked, kHeld, kFailed };

    explicit CLockFile(const QString& path);
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    Result TryLock();
    void Unlock();
    qint64 HolderPid() const { return m_holder; }     // after kHeld
    QString ErrorString() const { return m_error; }   // after kFailed
    int ErrorCode() const { return m_errno; }

private:
    Result Fail(int error);
    Result Fill(int fd);
    qint64 ReadHolder() const;

    QByteArray m_path;
    bool m_locked = false;
    qint64 m_holder = 0;
    QString m_error;
    int m_errno = 0;
};
