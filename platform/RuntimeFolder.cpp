/*
 * Tries the candidate folders in turn and stops at the first that passes. Find gives each path to
 * Check, whose verdict and fault text the `take` lambda turns into the found path or an entry in
 * the refused list. Entries made earlier stay in the result even when a later candidate serves.
 */
#include "platform/RuntimeFolder.h"

#include "platform/FileReason.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString g_sessionRoot = QStringLiteral("/run/user");

// An account without a user database entry is shown by its number alone.
QString Account(uid_t uid)
{
    const passwd* account = ::getpwuid(uid);
    return account ? QStringLiteral("uid %1（%2）").arg(uid).arg(QFile::decodeName(account->pw_name))
                   : QStringLiteral("uid %1").arg(uid);
}

enum class Look { kServes, kMissing, kRefused };

// Whether `path` serves; `fault` says what is wrong with it otherwise.
Look Check(const QString& path, QString& fault)
{
    if (!QDir::isAbsolutePath(path)) {
        fault = QStringLiteral("絶対パスではありません");
        return Look::kRefused;
    }
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link and hide it from the test below.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        // Copied at once, since later calls may change errno.
        const int error = errno;
        fault = error == ENOENT ? QStringLiteral("ありません") : CFileReason::Text(error);
        return error == ENOENT ? Look::kMissing : Look::kRefused;
    }
    // The first fault found is the one reported: type, then owner, then mode. The mask 077 picks
    // the rights of group and others: 0750 leaves 050 and is refused, 0700 leaves 0.
    if (S_ISLNK(st.st_mode))
        fault = QStringLiteral("フォルダではなく、シンボリックリンクです");
    else if (S_ISREG(st.st_mode))
        fault = QStringLiteral("フォルダではなく、ファイルです");
    else if (!S_ISDIR(st.st_mode))
        fault = QStringLiteral("フォルダではありません");
    else if (st.st_uid != ::geteuid())
        fault = QStringLiteral("所有者がこのユーザー（%1）ではなく、%2 です").arg(Account(::geteuid()), Account(st.st_uid));
    else if ((st.st_mode & 077) != 0)
        fault = QStringLiteral("このユーザー以外にも権限があります（権限 %1）").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    else
        return Look::kServes;
    return Look::kRefused;
}
} // namespace

CRuntimeFolder::Found CRuntimeFolder::Find()
{
    Found found;
    // True when `path` is the folder; a missing one is named only where `missingIsFault`.
    auto take = [&found](const QString& path, bool missingIsFault, const QString& source = QString()) {
        QString fault;
        const Look look = Check(path, fault);
        if (look == Look::kServes)
            found.path = QDir::cleanPath(path);
        else if (look == Look::kRefused || missingIsFault)
            found.refused.append(QStringLiteral("%1%2：%3").arg(path, source, fault));
        return look == Look::kServes;
    };
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") &&
        take(qEnvironmentVariable("XDG_RUNTIME_DIR"), true, QStringLiteral("（環境変数 XDG_RUNTIME_DIR）")))
        return found;
    const uid_t uid = ::geteuid();
    if (take(QStringLiteral("%1/%2").arg(g_sessionRoot).arg(uid), false))
        return found;
    // The entry lives in storage that a later getpwuid (in Account) may overwrite, so its name is
    // copied into `own` before the next check.
    const passwd* account = ::getpwuid(uid);
    const QString own = QDir::tempPath() + QStringLiteral("/runtime-") +
                        (account ? QFile::decodeName(account->pw_name) : QString::number(uid));
    // Made where nothing stands; whatever stands there already is only looked at.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        found.refused.append(QStringLiteral("%1：作成できません（%2）").arg(own, CFileReason::Text(error)));
        return found;
    }
    // Needed even after EEXIST, which tells only that the name is taken, perhaps by a link, a file
    // or another account's folder. If refused, the path stays empty.
    take(own, true);
    return found;
}

QString CRuntimeFolder::Path() { return Find().path; }

void CRuntimeFolder::SetSessionRoot(const QString& root) { g_sessionRoot = root; }
