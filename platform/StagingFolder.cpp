#include "platform/StagingFolder.h"

#include "platform/FileCalls.h"
#include "platform/FolderMark.h"
#include "platform/OwnFiles.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral(".zwt_staging.");
constexpr int kNameTries = 100;

QString Cleaned(const QString& folder)
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

// What the program may have let appear in the folder `path` for `fileName`: the mark and the file.
QStringList OwnNames(const QString& path, const QString& fileName) { return {CFolderMark::Name(path), fileName}; }

// True while `fd` is still the folder at `path`.
bool IsFolderAt(int fd, const QByteArray& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

CStagingFolder::~CStagingFolder() { Remove(); }

QString CStagingFolder::FilePath() const { return m_path.isEmpty() ? QString() : m_path + u'/' + m_fileName; }

int CStagingFolder::Make(const QString& folder, const QString& fileName)
{
    Remove();
    m_error.clear();
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." || fileName == u"..") {
        m_error = CFileCalls::Reason(EINVAL);
        return 1;
    }
    const QByteArray base = QFile::encodeName(Cleaned(folder)) + '/' + QFile::encodeName(kPrefix) +
                            QByteArray::number(QCoreApplication::applicationPid()) + ".XXXXXX";
    for (int i = 0; i < kNameTries; ++i) {
        QByteArray bytes = base;
        // A signal finds the folder known, or not made; its mark is written within this span too.
        const CTerminationSignals::Holdback holdback;
        if (!::mkdtemp(bytes.data())) {
            m_error = CFileCalls::Reason(errno);
            return 1;
        }
        const QString path = QFile::decodeName(bytes);
        const int ticket = COwnFiles::AddFolder(path, OwnNames(path, fileName), true);
        auto abandon = [&](int error) {
            COwnFiles::RemoveFolder(path, OwnNames(path, fileName), true);
            COwnFiles::Drop(ticket);
            m_error = CFileCalls::Reason(error);
            return 1;
        };
        const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return abandon(errno);
        // A file system without these locks leaves the folder unlocked: nobody can take it then.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!IsFolderAt(fd, bytes)) {
            ::close(fd); // not the folder just made any more: another name
            COwnFiles::Drop(ticket);
            continue;
        }
        if (!locked) {
            ::close(fd);
            return abandon(EWOULDBLOCK);
        }
        // Marked only once locked: a cleaner of stale folders looks only at marked ones, and takes
        // none that is held.
        if (const int error = CFolderMark::Write(path, {fileName}, false); error != 0) {
            ::close(fd);
            return abandon(error);
        }
        m_fd = fd;
        m_path = path;
        m_fileName = fileName;
        m_ticket = ticket;
        return 0;
    }
    m_error = CFileCalls::Reason(EEXIST);
    return 1;
}

void CStagingFolder::Remove()
{
    if (m_path.isEmpty())
        return;
    COwnFiles::RemoveFolder(m_path, OwnNames(m_path, m_fileName), true);
    COwnFiles::Drop(m_ticket);
    ::close(m_fd);
    m_fd = -1;
    m_ticket = -1;
    m_path.clear();
    m_fileName.clear();
}

void CStagingFolder::RemoveStale(const QString& folder)
{
    const QString parent = Cleaned(folder);
    const auto filters = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    for (const QString& name : QDir(parent).entryList({kPrefix + u'*'}, filters)) {
        if (!IsStagingFolderName(name))
            continue;
        const QString path = parent + u'/' + name;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        QStringList names;
        bool every = false;
        // Only a private folder of this account's, marked as the program's, that nobody holds:
        // its owner is gone. The mark first: a folder being made is locked before it is marked.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
            CFolderMark::Read(path, &names, &every) && !every && names.size() == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            COwnFiles::RemoveFolder(path, OwnNames(path, names.front()), true);
        ::close(fd);
    }
}

bool CStagingFolder::IsStagingFolderName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^\\.zwt_staging\\.[1-9][0-9]*\\.[A-Za-z0-9]{6}$"));
    return form.match(name).hasMatch();
}
