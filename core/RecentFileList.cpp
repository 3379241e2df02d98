#include "core/RecentFileList.h"

#include <QSettings>
#include <memory>

namespace {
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
}
