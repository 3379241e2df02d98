#include "platform/WorkFolder.h"

#include "platform/FileCalls.h"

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

namespace {
const QString kPrefix = QStringLiteral("zwt_work.");

QMutex g_mutex;
QStringList g_made;
QHash<QString, QString> g_failures; // folders that could not be made, with the system's reason

QString Cleaned(const QString& parent)
{
    QString p = parent;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

bool IsOurPrivateFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
}
} // namespace

QString CWorkFolder::Path(const QString& parent)
{
    const QString path = Cleaned(parent) + u'/' + kPrefix + QString::number(QCoreApplication::applicationPid());
    QMutexLocker lock(&g_mutex);
    if (g_made.contains(path) && IsOurPrivateFolder(path))
        return path;
    const int error = CFileCalls::Mkdir(QFile::encodeName(path).constData(), 0700) == 0 ? 0 : errno;
    if (error == 0 || (error == EEXIST && IsOurPrivateFolder(path))) {
        if (!g_made.contains(path))
            g_made.append(path);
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
    for (const QString& path : std::as_const(g_made))
        if (IsOurPrivateFolder(path))
            QDir(path).removeRecursively();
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
        const QString path = dir.filePath(name);
        if (IsOurPrivateFolder(path))
            QDir(path).removeRecursively();
    }
}

bool CWorkFolder::IsWorkFolderName(const QString& name)
{
    bool ok = false;
    return name.startsWith(kPrefix) && name.mid(kPrefix.size()).toLongLong(&ok) > 0 && ok;
}
