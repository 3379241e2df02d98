#pragma once
// The result log of a file collection: every collected file with its category, last-write time,
// size and old and new path, then the number of files. Only files that exist at their new place
// are listed; a symbolic link is listed with its own text instead of a time and size.
#include "prepare/E01_Backup.h"

#include <QString>
#include <vector>

class CUtf16TextFile;

class CE01_CreateBackupFile {
public:
    // `folder` is the chosen folder; `ksxFName` and `references` are the collected style sheet as
    // it was read (CE01_Backup::GetKSXFName and GetReferences).
    CE01_CreateBackupFile(const QString& folder, const QString& ksxFName, std::vector<SBackupReference> references);
    virtual ~CE01_CreateBackupFile();
    CE01_CreateBackupFile(const CE01_CreateBackupFile&) = delete;
    CE01_CreateBackupFile& operator=(const CE01_CreateBackupFile&) = delete;

    // 0 when the log was written, 1 after a file-error box.
    int ExecProc();
    int ExportBackupFile();

    // The size with "," every three digits; empty when the file cannot be opened.
    static QString GetFileSizeText(const QString& path);
    // The last-write time in local time, "y/m/d h:m:s" without leading zeros.
    static QString GetFileDateText(const QString& path);

private:
    int WriteEntry(CUtf16TextFile& file, const QString& label, const QString& oldPath, const QString& newPath);
    void ShowReadError(const QString& path) const;

    QString m_strFolder;
    CE01_Backup::JobPaths m_aJobPath;
    QString m_strKSXFName;
    std::vector<SBackupReference> m_aReference;
    int m_nCount = 0;
};
