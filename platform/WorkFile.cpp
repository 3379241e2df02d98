/*
 * Makes a file under a free name and holds it open by descriptor until Remove. The descriptor is
 * the object's state: below 0 there is no file, Write answers EBADF and Remove does nothing.
 * Create and the destructor both go through Remove, so one object holds at most one file.
 */
#include "platform/WorkFile.h"

#include "platform/FileCalls.h"
#include "platform/OwnFiles.h"
#include "platform/TerminationSignals.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr int kNames = 100;
} // namespace

CWorkFile::~CWorkFile() { Remove(); }

// A dot counts only inside the last part of the path and not as its first character: "/a/b.txt"
// with 2 gives "/a/b_2.txt", "/a.d/b" gives "/a.d/b_2" and "/a/.b" gives "/a/.b_2".
QString CWorkFile::AlternativeName(const QString& path, int n)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype end = dot > slash + 1 ? dot : path.size();
    return path.left(end) + u'_' + QString::number(n) + path.mid(end);
}

int CWorkFile::Create(const QString& path)
{
    Remove();
    int error = EEXIST;
    // Only a taken name leads to the next try; another error ends the loop. When all 100 names are
    // taken the result is EEXIST.
    for (int n = 1; n <= kNames && error == EEXIST; ++n) {
        const QString name = n == 1 ? path : AlternativeName(path, n);
        const CTerminationSignals::Holdback holdback; // a signal finds the file known, or not made
        m_fd = CFileCalls::Open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            error = errno != 0 ? errno : EIO;
            continue;
        }
        m_path = name;
        m_ticket = COwnFiles::AddFile(name);
        return 0;
    }
    return error;
}

int CWorkFile::Write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return EBADF;
    return CFileCalls::WriteAll(m_fd, bytes.data(), size_t(bytes.size())) == 0 ? 0 : errno;
}

void CWorkFile::Remove()
{
    if (m_fd < 0)
        return;
    // Compared while the descriptor is still open: that keeps the inode number from being reused,
    // so equal device and inode mean the same file. lstat looks at a link itself, not at its
    // target.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat made {}, named {};
    if (::fstat(m_fd, &made) == 0 && ::lstat(name.constData(), &named) == 0 && made.st_dev == named.st_dev &&
        made.st_ino == named.st_ino)
        CFileCalls::Unlink(name.constData());
    CFileCalls::Drop(std::exchange(m_fd, -1));
    COwnFiles::Drop(std::exchange(m_ticket, -1));
    m_path.clear();
}
