#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMaxLinks = 40; // the system's own limit on the links of one lookup

// The canonical path of what exists at `path`, the system's lookup followed; empty when nothing is
// there (or it cannot be reached).
QString Real(const QString& path)
{
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString result = QFile::decodeName(real);
    std::free(real);
    return result;
}

QString Join(const QString& folder, const QString& rest)
{
    if (rest.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder + rest : folder + u'/' + rest;
}

// The target of the link at `path` that leads nowhere, as a path the system would take; empty
// when `path` is no such link.
QString DanglingTarget(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(local.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return QString();
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(local.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return QString();
    target.truncate(n);
    const QString text = QFile::decodeName(target);
    if (text.startsWith(u'/'))
        return text;
    // Relative to the folder holding the link, reached the way the path reached it.
    return path.left(path.lastIndexOf(u'/') + 1) + text;
}

QString Resolve(const QString& absolute, int links)
{
    if (const QString real = Real(absolute); !real.isEmpty())
        return real;
    if (links < kMaxLinks) {
        if (const QString target = DanglingTarget(absolute); !target.isEmpty())
            return Resolve(target, links + 1);
    }
    // The deepest existing folder, reached as the system reaches it (a ".." after a link leaves
    // the link's target); the components below it do not exist yet and are kept as written.
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype n = parts.size() - 1; n >= 0; --n) {
        const QString folder = Real(u'/' + parts.mid(0, n).join(u'/'));
        if (folder.isEmpty())
            continue;
        QStringList rest;
        for (qsizetype i = n; i < parts.size(); ++i)
            if (parts[i] != u".")
                rest.append(parts[i]);
        return Join(folder, rest.join(u'/'));
    }
    return absolute;
}
} // namespace

QString CResolvedPath::Of(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return Resolve(path.startsWith(u'/') ? path : Join(QDir::currentPath(), path), 0);
}

QString CResolvedPath::FolderOf(const QString& path)
{
    const QString resolved = Of(path);
    const qsizetype slash = resolved.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : resolved.left(slash);
}
