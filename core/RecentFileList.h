#pragma once
// The recent-file list: five entries "File1".."File5" in the group "Recent File List" of the
// user's settings, newest first, written at once on every change. The list is shared by every
// window of the user: Add reads the stored list again and adds to that, under a lock, so an entry
// another instance added meanwhile stays.
#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    static constexpr int kSize = 5;
    // settingsFile: an ini file to use instead of the user's settings (tests).
    explicit CRecentFileList(const QString& settingsFile = QString());
    void ReadList();
    // The stored list read again, the path put first (once), the oldest beyond five dropped.
    void Add(const QString& path);
    const QStringList& Entries() const { return m_entries; }

private:
    void WriteList() const;
    QString m_settingsFile;
    QStringList m_entries;
};
