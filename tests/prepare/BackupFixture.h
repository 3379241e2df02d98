#pragma once
// A fake installation for file collection: sys and usr with tables and a symbolic link, files
// outside it, and a saved style sheet that names files inside and outside them. The folder is
// chosen and the questions are answered by script.
#include "core/ZWT.h"
#include "model/KSX.h"
#include "prepare/E01_Backup.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every file, link and folder below `folder` with its bytes (a link: its target).
inline QMap<QString, QByteArray> FolderSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = path.mid(folder.size());
        if (info.isSymLink())
            files[key] = "link:" + QFile::symLinkTarget(path).toUtf8();
        else if (info.isDir())
            files[key] = "dir";
        else
            files[key] = ReadAllBytes(path);
    }
    return files;
}

class CBackupFixture : public ::testing::Test {
protected:
    CModelTestApp app;
    QTemporaryDir chosenDir;
    QString home;   // program folder, without the last "/"
    QString data;   // files outside the installation
    QString chosen; // the folder the user picks
    QString ksx;    // the saved style sheet

    void SetUp() override
    {
        home = QDir::cleanPath(app.Folder());
        data = home + "/data";
        chosen = chosenDir.path();
        ksx = home + "/jobs/job.ksx";
        for (const char* folder : {"sys/table", "sys/ext_exe", "usr/table", "usr/log", "usr/work", "data/other", "jobs"})
            ASSERT_TRUE(QDir(home).mkpath(folder));
        app.ResetDocument();
    }

    void Make(const QString& path, const QByteArray& bytes, const QDateTime& time = {})
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(WriteAllBytes(path, bytes)) << path.toStdString();
        if (time.isValid()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        }
    }

    CKSX& Doc() { return *app.GetDocument(); }
    void AddInput(const QString& path) { Doc().m_pFileProcess->m_pOrgDB->AddOrder(path); }
    void AddTable(const QString& path)
    {
        CM04_TextProcess& section = *Doc().m_pTextProcess;
        auto field = std::make_unique<CM0402_NewField>(&section);
        field->m_strName = QStringLiteral("col%1").arg(section.m_aNewField.size() + 1);
        auto file = std::make_unique<CM04020301_File>(field->m_pConversionTable.get(), path, 0);
        file->m_nNum = 1;
        field->m_pConversionTable->AddFile(std::move(file));
        section.AddNewField(std::move(field));
    }
    void AddSortTable(const QString& path)
    {
        CM03_SortKeys& keys = *Doc().m_pSortKeys;
        keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
        CM0301_Field& key = *keys.m_aField.back();
        key.m_nNum = keys.GetCount();
        key.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&key, path, 0));
        key.m_aConversionTable.back()->m_nNum = 1;
    }
    void Save() { ASSERT_EQ(Doc().Save(ksx), 0); }

    // Runs the collection into `folder` with the scripted answers; the result of ExecProc.
    int Collect(const QString& folder, const QList<int>& answers = {}, bool* cancelled = nullptr)
    {
        app.Boxes().ScriptAnswers(answers);
        CE01_Backup backup;
        backup.SetFolder(folder);
        const int result = backup.ExecProc();
        if (cancelled)
            *cancelled = backup.IsCancelled();
        return result;
    }

    static QMap<QString, QByteArray> Snapshot(const QString& folder) { return FolderSnapshot(folder); }

    QStringList Shown() { return app.Boxes().ShownTexts(); }
};
