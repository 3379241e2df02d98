#include "platform/WorkFile.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Whatever stands at a work file's name (a link to the user's file, a link that leads nowhere, a
// file the run did not make) is left as it is: the work file is made new under the next free
// name, written there, and removed again, and nothing else changes.
TEST(WorkFile, IsMadeNewBesideWhatStandsAtItsName)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    ASSERT_TRUE(WriteAllBytes(d + "precious.txt", "the user's file"));
    const struct {
        const char* what;
        std::function<bool(const QString&)> plant;
    } cases[] = {
        {"a link to a file", [&](const QString& at) { return QFile::link(d + "precious.txt", at); }},
        {"a link that leads nowhere", [&](const QString& at) { return QFile::link(d + "made-through-it.txt", at); }},
        {"a file", [](const QString& at) { return WriteAllBytes(at, "someone else's"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        const QString name = work.path() + "/conv_1.txt";
        ASSERT_TRUE(c.plant(name));
        const QByteArray planted = QFileInfo(name).isSymLink() ? QFile::symLinkTarget(name).toUtf8() : ReadAllBytes(name);
        {
            CWorkFile file;
            ASSERT_EQ(file.Create(name), 0);
            EXPECT_EQ(file.Path(), work.path() + "/conv_1_2.txt");
            EXPECT_EQ(file.Write("text"), 0);
            EXPECT_EQ(ReadAllBytes(file.Path()), "text");
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file.Path()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(QFileInfo(name).isSymLink() ? QFile::symLinkTarget(name).toUtf8() : ReadAllBytes(name), planted);
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"conv_1.txt"});
    }
    EXPECT_EQ(ReadAllBytes(d + "precious.txt"), "the user's file");
    EXPECT_FALSE(QFile::exists(d + "made-through-it.txt"));
}

// A file put at the work file's name meanwhile (the folder is shared) is not the work file: it
// stays when the work file goes.
TEST(WorkFile, RemovesOnlyTheFileItMade)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/excel_tsv_1.txt";
    CWorkFile file;
    ASSERT_EQ(file.Create(name), 0);
    ASSERT_EQ(file.Path(), name);
    ASSERT_TRUE(WriteAllBytes(dir.path() + "/theirs", "another account's file"));
    ASSERT_EQ(std::rename(QFile::encodeName(dir.path() + "/theirs").constData(), QFile::encodeName(name).constData()), 0);
    file.Remove();
    EXPECT_EQ(ReadAllBytes(name), "another account's file");

    // A folder that takes no file: the system's reason, and nothing made.
    CWorkFile none;
    EXPECT_EQ(none.Create(dir.path() + "/missing/excel_tsv_1.txt"), ENOENT);
    EXPECT_FALSE(none.IsMade());
}
