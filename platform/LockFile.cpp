#include "platform/LockFile.h"

#include "platform/FileCalls.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

CLockFile::CLockFile(const QString& path) : m_path(QFile::encodeName(path)) {}

CLockFile::~CLockFile() { Unlock(); }

CLockFile::Result CLockFile::Fail(int error)
{
    m_errno = error != 0 ? error : EIO;
    m_error = CFileCalls::Reason(m_errno);
    return kFailed;
}

CLockFile::Result CLockFile::TryLock()
{
    if (m_locked)
        return kLocked;
    m_holder = 0;
    m_error.clear();
    m_errno = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = CFileCalls::Open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            return Fill(fd);
        if (errno != EEXIST)
            return Fail(errno);
        const qint64 pid = ReadHolder();
        if (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
            m_holder = pid;
            return kHeld;
        }
        // The process that made it is gone (or it holds no process): its lock is taken over.
        if (::unlink(m_path.constData()) != 0 && errno != ENOENT)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

CLockFile::Result CLockFile::Fill(int fd)
{
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    qsizetype done = 0;
    int error = 0;
    while (done < text.size() && error == 0) {
        const ssize_t n = CFileCalls::Write(fd, text.constData() + done, size_t(text.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            error = n < 0 ? errno : EIO;
    }
    if (error == 0 && CFileCalls::Flush(fd) != 0)
        error = errno;
    if (error != 0)
        CFileCalls::Drop(fd);
    else if (CFileCalls::Close(fd) != 0)
        error = errno;
    if (error != 0) {
        CFileCalls::Unlink(m_path.constData());
        return Fail(error);
    }
    m_locked = true;
    return kLocked;
}

qint64 CLockFile::ReadHolder() const
{
    QFile file(QFile::decodeName(m_path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

void CLockFile::Unlock()
{
    if (!m_locked)
        return;
    m_locked = false;
    CFileCalls::Unlink(m_path.constData());
}
