#include "platform/FileCalls.h"
#include "platform/StagingFolder.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
QStringList StagingFolders(const QString& folder)
{
    return QDir(folder).entryList({".zwt_staging.*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

// Each folder is new and private, named after this process, and goes with what is in it.
TEST(StagingFolder, EachIsNewAndPrivateAndGoesWithItsFiles)
{
    QTemporaryDir dir;
    CStagingFolder a, b;
    ASSERT_EQ(a.Make(dir.path() + "/"), 0) << a.ErrorString().toStdString();
    ASSERT_EQ(b.Make(dir.path()), 0);
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(QFileInfo(a.Path()).absolutePath(), dir.path());
    EXPECT_TRUE(QFileInfo(a.Path()).fileName().startsWith(
        QStringLiteral(".zwt_staging.%1.").arg(QCoreApplication::applicationPid())));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a.Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_TRUE(WriteAllBytes(a.Path() + "/カタログ.ptk", "made"));
    ASSERT_TRUE(WriteAllBytes(a.Path() + "/カタログ.ptk.x1y2z3", "half"));
    a.Remove();
    EXPECT_TRUE(a.Path().isEmpty());
    EXPECT_EQ(StagingFolders(dir.path()).size(), 1);
    {
        CStagingFolder c;
        ASSERT_EQ(c.Make(dir.path()), 0);
        ASSERT_TRUE(WriteAllBytes(c.Path() + "/d.ptk", "made"));
    }
    EXPECT_EQ(StagingFolders(dir.path()), QStringList{QFileInfo(b.Path()).fileName()});

    CStagingFolder missing;
    EXPECT_EQ(missing.Make(dir.filePath("none")), 1);
    EXPECT_EQ(missing.ErrorString(), CFileCalls::Reason(ENOENT));
    EXPECT_TRUE(missing.Path().isEmpty());
}

// Only a folder that nobody holds any more is stale (its run was killed): one whose owner still
// has it, and one that is not a private folder of this account, stay.
TEST(StagingFolder, OnlyFoldersThatNobodyHoldsAreStale)
{
    QTemporaryDir dir;
    CStagingFolder held;
    ASSERT_EQ(held.Make(dir.path()), 0);
    const QString left = dir.filePath(".zwt_staging.1.abcdef"), open = dir.filePath(".zwt_staging.2.abcdef");
    for (const QString& path : {left, open}) {
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        ASSERT_TRUE(WriteAllBytes(path + "/doc.ptk", "an orphan's document"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    ASSERT_TRUE(WriteAllBytes(held.Path() + "/doc.ptk", "in the making"));
    CStagingFolder::RemoveStale(dir.path());
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(open + "/doc.ptk"));
    EXPECT_TRUE(QFileInfo::exists(held.Path() + "/doc.ptk"));
}
