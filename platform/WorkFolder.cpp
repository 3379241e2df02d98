#include "platform/WorkFolder.h"

#include "platform/FileCalls.h"
#include "platform/FolderMark.h"
#include "platform/OwnFiles.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
const QString kPrefix = QStringLiteral("zwt_work.");

QMutex g_mutex;
QHash<QString, int> g_made;         // the folders this process made, with their entries for a signal
QHash<QString, QString> g_failures; // folders that could not be made, with the system's reason

QString Cleaned(const QString& parent)
{
    QString p = parent;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// A folder of this account's that nobody else may enter, marked as the program's.
bool IsOurPrivateFolder(const QString& path)
{
    struct stat st {};
    QStringList names;
    bool every = false;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0 && CFolderMark::Read(path, &names, &every) && every;
}

// Makes and marks the folder: 0, or the system's error number (nothing left behind).
int MakeFolder(const QString& path, int* ticket)
{
    const QByteArray bytes = QFile::encodeName(path);
    const CTerminationSignals::Holdback holdback; // a signal finds the folder known, or not made
    if (CFileCalls::Mkdir(bytes.constData(), 0700) != 0)
        return errno;
    *ticket = COwnFiles::AddPrivateFolder(path);
    const int error = CFolderMark::Write(path, {}, true);
    if (error != 0) {
        COwnFiles::RemovePrivateFolder(path);
        COwnFiles::Drop(std::exchange(*ticket, -1));
    }
    return error;
}
} // namespace

QString CWorkFolder::Path(const QString& parent)
{
    const QString path = Cleaned(parent) + u'/' + kPrefix + QString::number(QCoreApplication::applicationPid());
    QMutexLocker lock(&g_mutex);
    if (g_made.contains(path) && IsOurPrivateFolder(path))
        return path;
    int ticket = -1;
    const int error = MakeFolder(path, &ticket);
    if (error == 0 || (error == EEXIST && IsOurPrivateFolder(path))) {
        // One that an earlier process of the same id left (killed) is taken over as this one's.
        if (error == EEXIST)
            ticket = COwnFiles::AddPrivateFolder(path);
        COwnFiles::Drop(g_made.value(path, -1));
        g_made.insert(path, ticket);
        g_failures.remove(path);
    } else {
        // A folder of that name that is not ours counts as one that could not be made.
        g_failures.insert(path, CFileCalls::Reason(error));
    }
    return path;
}

QString CWorkFolder::Failure(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    return g_failures.value(Cleaned(path));
}

void CWorkFolder::RemoveOwn()
{
    QMutexLocker lock(&g_mutex);
    for (auto made = g_made.cbegin(); made != g_made.cend(); ++made) {
        if (IsOurPrivateFolder(made.key()))
            COwnFiles::RemovePrivateFolder(made.key());
        COwnFiles::Drop(made.value());
    }
    g_made.clear();
    g_failures.clear();
}

void CWorkFolder::RemoveStale(const QString& parent)
{
    const QDir dir(Cleaned(parent));
    for (const QString& name : dir.entryList({kPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.mid(kPrefix.size()).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // its process still runs (or is not ours to ask about)
        const QString path = Cleaned(parent) + u'/' + name;
        if (IsOurPrivateFolder(path))
            COwnFiles::RemovePrivateFolder(path);
    }
}

bool CWorkFolder::IsWorkFolderName(const QString& name)
{
    bool ok = false;
    return name.startsWith(kPrefix) && name.mid(kPrefix.size()).toLongLong(&ok) > 0 && ok;
}
