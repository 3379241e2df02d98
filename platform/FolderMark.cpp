/*
 * Builds the mark in memory and writes it in one go; reads it back whole and then parses it. Write
 * and Read derive the same path through Cleaned and Name, and share one layout: first line, kind
 * line, then names in the file system's encoding. Read checks type, owner and size on the open
 * descriptor before it reads a byte, so the checks and the content belong to the same file.
 */
#include "platform/FolderMark.h"

#include "platform/FileCalls.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kFirstLine = QByteArrayLiteral("ZWT private folder\n");
const QByteArray kEvery = QByteArrayLiteral("every\n");
const QByteArray kNamed = QByteArrayLiteral("named\n");
constexpr qint64 kMaxSize = 64 * 1024;

// Without this, "/tmp/x/" would yield an empty name instead of "x"; a lone "/" stays as it is.
QString Cleaned(const QString& folder)
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}
} // namespace

QString CFolderMark::Name(const QString& folder)
{
    const QString f = Cleaned(folder);
    return f.mid(f.lastIndexOf(u'/') + 1);
}

int CFolderMark::Write(const QString& folder, const QStringList& names, bool every)
{
    QByteArray bytes = kFirstLine + (every ? kEvery : kNamed);
    if (!every) {
        for (const QString& name : names)
            bytes += QFile::encodeName(name) + '\0';
    }
    const QByteArray path = QFile::encodeName(Cleaned(folder) + u'/' + Name(folder));
    const int fd = CFileCalls::Open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0 && CFileCalls::WriteAll(fd, bytes.constData(), size_t(bytes.size())) != 0) {
        // Saved at once, since the calls that follow may overwrite errno.
        failure = errno;
        CFileCalls::Drop(fd);
    } else if (fd >= 0 && CFileCalls::Close(fd) != 0) {
        failure = errno;
    }
    // Removes only a file this call made: where O_EXCL met an existing mark, fd is negative and
    // that mark stays.
    if (failure != 0 && fd >= 0)
        CFileCalls::Unlink(path.constData());
    return failure;
}

bool CFolderMark::Read(const QString& folder, QStringList* names, bool* every)
{
    const QByteArray path = QFile::encodeName(Cleaned(folder) + u'/' + Name(folder));
    // O_NONBLOCK keeps a FIFO of this name from blocking the open until a writer comes; the
    // S_ISREG check then turns it down.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= kMaxSize) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (!bytes.startsWith(kFirstLine))
        return false;
    const QByteArray rest = bytes.mid(kFirstLine.size());
    if (rest == kEvery) {
        *every = true;
        names->clear();
        return true;
    }
    if (!rest.startsWith(kNamed) || !(rest.size() == kNamed.size() || rest.endsWith('\0')))
        return false;
    *every = false;
    names->clear();
    QByteArray list = rest.mid(kNamed.size());
    // Drops the last terminator, or split would add an empty name: "a\0b\0" becomes "a\0b" and
    // gives a and b.
    list.chop(1);
    if (list.isEmpty())
        return true;
    for (const QByteArray& name : list.split('\0')) {
        // Earlier names are already appended here, so the outputs count only when the result is
        // true.
        if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
            return false;
        names->append(QFile::decodeName(name));
    }
    return true;
}
