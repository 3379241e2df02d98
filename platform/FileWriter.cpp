#include "platform/FileWriter.h"

#include "platform/FileCalls.h"
#include "platform/OwnFiles.h"
#include "platform/ResolvedPath.h"
#include "platform/TerminationSignals.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
qint64 g_failAfter = -1;
std::mutex g_claimMutex; // writers run on worker threads too
CFileWriter::ClaimCheck g_claimCheck;
constexpr int kNameTries = 100;

// CFileWriter::TempName in the file system's encoding.
QByteArray TempName(const QByteArray& target)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr qsizetype kTail = 7;
    const qsizetype slash = target.lastIndexOf('/');
    qsizetype end = target.size();
    while (end - (slash + 1) + kTail > NAME_MAX) {
        --end;
        while (end > slash + 1 && (uchar(target[end]) & 0xC0) == 0x80)
            --end; // back to the first byte of the character
    }
    QByteArray name = target.left(end) + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(36)];
    return name;
}

// Makes a new file's name beside `target` with `make` (an open or a link), trying other names while
// one is taken: the name, or empty with errno telling why.
template <typename Make>
QByteArray FreeName(const QByteArray& target, Make make)
{
    for (int i = 0; i < kNameTries; ++i) {
        const QByteArray name = TempName(target);
        if (make(name.constData()))
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}
} // namespace

void CFileWriter::InjectFailureAfter(qint64 bytes) { g_failAfter = bytes; }

QString CFileWriter::TempName(const QString& target) { return QFile::decodeName(::TempName(QFile::encodeName(target))); }

void CFileWriter::SetClaimCheck(ClaimCheck check)
{
    const std::lock_guard<std::mutex> guard(g_claimMutex);
    g_claimCheck = std::move(check);
}

int CFileWriter::ClaimFile(const QString& path, Claim* claim, QString* why)
{
    return ClaimResolved(Target(path), claim, why);
}

int CFileWriter::ClaimResolved(const QString& target, Claim* claim, QString* why)
{
    ClaimCheck check;
    {
        const std::lock_guard<std::mutex> guard(g_claimMutex);
        check = g_claimCheck;
    }
    claim->reset();
    if (!check)
        return 0;
    QString reason;
    if (check(target, claim, &reason) == 0)
        return 0;
    claim->reset();
    if (why)
        *why = reason;
    return 1;
}

CFileWriter::~CFileWriter() { Discard(); }

int CFileWriter::Fail(int error)
{
    if (m_error.isEmpty())
        m_errno = error != 0 ? error : EIO;
    return Fail(CFileCalls::Reason(m_errno));
}

int CFileWriter::Fail(const QString& why)
{
    m_failed = true;
    if (m_error.isEmpty())
        m_error = why;
    return 1;
}

int CFileWriter::Open(const QString& path)
{
    Discard();
    m_failed = false;
    m_error.clear();
    m_errno = 0;
    m_written = 0;
    m_failAfter = g_failAfter;
    if (path.isEmpty())
        return Fail(QStringLiteral("ファイル名がありません。"));
    // The new file lies beside the file the system will replace, so the rename stays on its
    // file system, however the path reaches it.
    m_target = QFile::encodeName(Target(path));
    QString refusal;
    if (ClaimResolved(QFile::decodeName(m_target), &m_claim, &refusal) != 0) {
        m_errno = EBUSY;
        return Fail(refusal);
    }
    if (OpenTarget() != 0) {
        m_claim.reset();
        return 1;
    }
    return 0;
}

int CFileWriter::OpenTarget()
{
    struct stat st {};
    const bool exists = ::stat(m_target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    // A file the user may not change is refused, not replaced behind its back.
    if (exists && ::access(m_target.constData(), W_OK) != 0)
        return Fail(errno);
    const QByteArray folder = m_target.left(qMax(m_target.lastIndexOf('/'), qsizetype(1)));
    m_fd = CFileCalls::Open(folder.constData(), O_TMPFILE | O_WRONLY);
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        if (OpenNamed() != 0)
            return 1;
    } else if (m_fd < 0) {
        return Fail(errno);
    }
    if (exists && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
        Fail(errno);
        Discard();
        return 1;
    }
    return 0;
}

// A file system without unnamed files: the new file is named from the start.
int CFileWriter::OpenNamed()
{
    const CTerminationSignals::Holdback holdback; // known to a signal's cleanup once it exists
    m_temp = FreeName(m_target, [this](const char* name) {
        m_fd = CFileCalls::Open(name, O_WRONLY | O_CREAT | O_EXCL);
        return m_fd >= 0;
    });
    return Named();
}

int CFileWriter::NameUnnamed()
{
    const CTerminationSignals::Holdback holdback;
    m_temp = FreeName(m_target, [this](const char* name) { return CFileCalls::Link(m_fd, name) == 0; });
    return Named();
}

// A named new file is this process's own until it is renamed: a terminating signal removes it.
int CFileWriter::Named()
{
    if (m_temp.isEmpty())
        return Fail(errno);
    m_ticket = COwnFiles::AddFile(QFile::decodeName(m_temp));
    return 0;
}

int CFileWriter::Write(QByteArrayView bytes)
{
    if (m_fd < 0 || m_failed)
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
        if (chunk <= 0 && injected)
            return Fail(ENOSPC);
        const ssize_t n = CFileCalls::Write(m_fd, p, size_t(chunk));
        if (n > 0) {
            p += n;
            left -= n;
            m_written += n;
            continue; // a short write is tried again, so the system says why it stopped
        }
        if (n < 0 && errno == EINTR)
            continue;
        return Fail(n < 0 ? errno : EIO);
    }
    return 0;
}

int CFileWriter::Commit()
{
    if (m_fd < 0)
        return Fail(m_error.isEmpty() ? QStringLiteral("ファイルが開かれていません。") : m_error);
    auto abandon = [this](int error) {
        if (error != 0)
            Fail(error);
        Discard();
        return 1;
    };
    if (m_failed)
        return abandon(0);
    // The target is replaced last, once the system has said that every byte is stored.
    if (CFileCalls::Flush(m_fd) != 0)
        return abandon(errno);
    if (m_temp.isEmpty() && NameUnnamed() != 0)
        return abandon(0);
    if (CFileCalls::Close(std::exchange(m_fd, -1)) != 0)
        return abandon(errno);
    if (CFileCalls::Rename(m_temp.constData(), m_target.constData()) != 0)
        return abandon(errno);
    m_temp.clear();
    COwnFiles::Drop(std::exchange(m_ticket, -1));
    m_claim.reset();
    return 0;
}

void CFileWriter::Discard()
{
    if (m_fd >= 0)
        CFileCalls::Drop(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty())
        CFileCalls::Unlink(m_temp.constData());
    m_temp.clear();
    COwnFiles::Drop(std::exchange(m_ticket, -1));
    m_claim.reset();
}

int CFileWriter::WriteWhole(const QString& path, QByteArrayView bytes, QString* error)
{
    CFileWriter f;
    const int result = f.Open(path) != 0 || f.Write(bytes) != 0 || f.Commit() != 0 ? 1 : 0;
    if (result != 0 && error)
        *error = f.ErrorString();
    return result;
}

namespace {
// Room held beyond the end of a file that may be written in place (where the file system allows
// it), so that its next text fits even on a disk that filled meanwhile: as much as a long message
// takes, or at least a block where the disk has no more.
void KeepRoom(int fd, qsizetype size)
{
    for (const off_t room : {off_t(16 * 1024), off_t(4096)})
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, std::max(room, off_t(size))) == 0)
            return;
}
} // namespace

int CFileWriter::WriteWholeOrInPlace(const QString& path, QByteArrayView bytes, QString* error)
{
    CFileWriter f;
    if (f.Open(path) == 0 && f.Write(bytes) == 0 && f.Commit() == 0) {
        const int fd = ::open(QFile::encodeName(Target(path)).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            KeepRoom(fd, 0);
            ::close(fd);
        }
        return 0;
    }
    const int why = f.ErrorCode();
    // A file that is not there cannot be written in place: then the new file's reason is the one.
    struct stat st {};
    if ((why == EACCES || why == EPERM || why == ENOSPC || why == EDQUOT) &&
        ::lstat(QFile::encodeName(Target(path)).constData(), &st) == 0)
        return WriteInPlace(path, bytes, error);
    if (error)
        *error = f.ErrorString();
    return 1;
}

int CFileWriter::WriteInPlace(const QString& path, QByteArrayView bytes, QString* error)
{
    auto fail = [error](int code) {
        if (error)
            *error = CFileCalls::Reason(code != 0 ? code : EIO);
        return 1;
    };
    const QByteArray target = QFile::encodeName(Target(path));
    Claim claim; // held until the file is written
    if (QString refusal; ClaimResolved(QFile::decodeName(target), &claim, &refusal) != 0) {
        if (error)
            *error = refusal;
        return 1;
    }
    const int fd = CFileCalls::Open(target.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(errno);
    struct stat st {};
    const int code = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (code != 0) {
        CFileCalls::Drop(fd);
        return fail(code);
    }
    // Written over the old text, into room the file holds already, then cut to its length; a
    // write cut short empties the file, so that no part of the old text stays.
    KeepRoom(fd, bytes.size());
    if (CFileCalls::WriteAll(fd, bytes.data(), size_t(bytes.size())) != 0 || ::ftruncate(fd, off_t(bytes.size())) != 0 ||
        CFileCalls::Flush(fd) != 0) {
        const int error = errno;
        (void)::ftruncate(fd, 0);
        CFileCalls::Drop(fd);
        return fail(error);
    }
    KeepRoom(fd, 0); // the cut gave back what lay beyond the text
    return CFileCalls::Close(fd) != 0 ? fail(errno) : 0;
}

QString CFileWriter::Target(const QString& path) { return CResolvedPath::Of(path); }

int CFileWriter::PutInPlace(const QString& made, const QString& path, QString* error)
{
    auto fail = [error](int code) {
        if (error)
            *error = CFileCalls::Reason(code);
        return 1;
    };
    const QByteArray target = QFile::encodeName(Target(path));
    const QByteArray from = QFile::encodeName(made);
    Claim claim; // held until the rename is done
    if (QString refusal; ClaimResolved(QFile::decodeName(target), &claim, &refusal) != 0) {
        if (error)
            *error = refusal;
        return 1;
    }
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if (::access(target.constData(), W_OK) != 0 || ::chmod(from.constData(), st.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (CFileCalls::Rename(from.constData(), target.constData()) != 0)
        return fail(errno);
    return 0;
}
