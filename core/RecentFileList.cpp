#include "core/RecentFileList.h"

#include "core/TraceLog.h"

#include <QLockFile>
#include <QSettings>
#include <memory>

namespace {
// How long an Add waits for another instance's Add to finish.
constexpr int kLockWaitMs = 3000;

std::unique_ptr<QSettings> OpenSettings(const QString& file)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("KELVARAN"), QStringLiteral("ZWT"));
}
} // namespace

CRecentFileList::CRecentFileList(const QString& settingsFile) : m_settingsFile(settingsFile) {}

void CRecentFileList::ReadList()
{
    m_entries.clear();
    auto settings = OpenSettings(m_settingsFile);
    settings->beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1; i <= kSize; ++i) {
        const QString path = settings->value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty())
            m_entries.append(path);
    }
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Another window may have added an entry since this one read the list: add to the list as it
    // is stored now, and let no other instance write between the read and the write. The settings'
    // own lock (".lock") is taken inside each write, so this one has a name of its own. Without it
    // (it cannot be made, or another instance hangs on to it) the list is still added to.
    QLockFile lock(OpenSettings(m_settingsFile)->fileName() + QStringLiteral(".list.lock"));
    lock.tryLock(kLockWaitMs);
    ReadList();
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > kSize)
        m_entries.removeLast();
    WriteList();
}

void CRecentFileList::WriteList() const
{
    auto settings = OpenSettings(m_settingsFile);
    settings->beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1; i <= kSize; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= m_entries.size())
            settings->setValue(key, m_entries[i - 1]);
        else
            settings->remove(key);
    }
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError)
        ZWT_LOG(1, QStringLiteral("CRecentFileList::WriteList() [ERROR] %1").arg(settings->fileName()));
}
