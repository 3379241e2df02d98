#include "platform/FileCalls.h"
#include "platform/FolderMark.h"
#include "platform/StagingFolder.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QStringList StagingFolders(const QString& folder)
{
    return QDir(folder).entryList({".zwt_staging.*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool MakePrivateFolder(const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0; }

// A run that made its folder for `fileName` in `folder`, wrote `files` into it and was killed: a
// forked copy that ends without a word, so its lock goes and nothing of it is removed. The folder.
QString KilledRunsFolder(const QString& folder, const QString& fileName, const QStringList& files)
{
    const QStringList before = StagingFolders(folder);
    const pid_t copy = ::fork();
    if (copy == 0) {
        CStagingFolder staging;
        if (staging.Make(folder, fileName) != 0)
            ::_exit(2);
        for (const QString& name : files)
            if (!WriteAllBytes(staging.Path() + "/" + name, "a killed run's"))
                ::_exit(3);
        ::_exit(0); // no destructor runs, as after SIGKILL
    }
    int status = 0;
    if (copy < 0 || ::waitpid(copy, &status, 0) != copy || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString();
    QStringList made = StagingFolders(folder);
    for (const QString& name : before)
        made.removeOne(name);
    return made.size() == 1 ? folder + "/" + made.front() : QString();
}
} // namespace

// Each folder is new, private and marked, named after this process, and goes with what the
// program let appear in it; anything else put there stays, and so does the folder then.
TEST(StagingFolder, EachIsNewPrivateAndMarkedAndGoesWithWhatItsRunPutThere)
{
    QTemporaryDir dir;
    CStagingFolder a, b;
    ASSERT_EQ(a.Make(dir.path() + "/", "カタログ.ptk"), 0) << a.ErrorString().toStdString();
    ASSERT_EQ(b.Make(dir.path(), "カタログ.ptk"), 0);
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(QFileInfo(a.Path()).absolutePath(), dir.path());
    EXPECT_EQ(a.FilePath(), a.Path() + "/カタログ.ptk");
    const QString name = QFileInfo(a.Path()).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral(".zwt_staging.%1.").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(CStagingFolder::IsStagingFolderName(name));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a.Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QStringList names;
    bool every = true;
    ASSERT_TRUE(CFolderMark::Read(a.Path(), &names, &every));
    EXPECT_FALSE(every);
    EXPECT_EQ(names, QStringList{"カタログ.ptk"});
    EXPECT_EQ(Entries(a.Path()), QStringList{name}); // the mark only

    // The document and its writer's temporary name go; what the program did not let appear stays.
    ASSERT_TRUE(WriteAllBytes(a.FilePath(), "made"));
    ASSERT_TRUE(WriteAllBytes(a.FilePath() + ".x1y2z3", "half"));
    ASSERT_TRUE(WriteAllBytes(a.Path() + "/memo.txt", "a user's"));
    const QString aPath = a.Path();
    a.Remove();
    EXPECT_TRUE(a.Path().isEmpty());
    EXPECT_EQ(Entries(aPath), QStringList{"memo.txt"});
    {
        CStagingFolder c;
        ASSERT_EQ(c.Make(dir.path(), "d.ptk"), 0);
        ASSERT_TRUE(WriteAllBytes(c.FilePath(), "made"));
    }
    QStringList left = {QFileInfo(aPath).fileName(), QFileInfo(b.Path()).fileName()};
    QStringList found = StagingFolders(dir.path());
    left.sort();
    found.sort();
    EXPECT_EQ(found, left);

    CStagingFolder missing;
    EXPECT_EQ(missing.Make(dir.filePath("none"), "d.ptk"), 1);
    EXPECT_EQ(missing.ErrorString(), CFileCalls::Reason(ENOENT));
    EXPECT_TRUE(missing.Path().isEmpty());
}

// A mark that cannot be written leaves no folder and says why.
TEST(StagingFolder, AMarkThatCannotBeWrittenLeavesNothing)
{
    QTemporaryDir dir;
    CFileCalls::Reset();
    CFileCalls::FailCall(CFileCalls::kWrite, 1, ENOSPC);
    CStagingFolder staging;
    EXPECT_EQ(staging.Make(dir.path(), "d.ptk"), 1);
    CFileCalls::Reset();
    EXPECT_EQ(staging.ErrorString(), CFileCalls::Reason(ENOSPC));
    EXPECT_EQ(Entries(dir.path()), QStringList());
}

// Only the marked folder of a run that nobody holds any more (killed) is stale, and of it only
// what that run let appear there goes. A user's folders of like names (umask 077 makes every
// folder private) keep every file; so do a folder still held, one another account could enter,
// and one whose mark is not the program's.
TEST(StagingFolder, OnlyWhatAKilledRunPutInItsMarkedFolderIsStale)
{
    QTemporaryDir dir;
    const QString f = dir.path();
    const QString killed = KilledRunsFolder(f, "doc.ptk", {"doc.ptk", "doc.ptk.ab12cd"});
    const QString killedWithMemo = KilledRunsFolder(f, "doc.ptk", {"doc.ptk", "memo.txt"});
    const QString open = KilledRunsFolder(f, "doc.ptk", {"doc.ptk"});
    ASSERT_FALSE(killed.isEmpty());
    ASSERT_FALSE(killedWithMemo.isEmpty());
    ASSERT_FALSE(open.isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    CStagingFolder held;
    ASSERT_EQ(held.Make(f, "doc.ptk"), 0);
    ASSERT_TRUE(WriteAllBytes(held.FilePath(), "in the making"));

    const QString backup = f + "/.zwt_staging.backup", keepme = f + "/.zwt_staging.12345.keepme",
                  unmarked = f + "/.zwt_staging.12345.AbC123", foreignMark = f + "/.zwt_staging.12346.AbC123";
    for (const QString& path : {backup, keepme, unmarked, foreignMark}) {
        ASSERT_TRUE(MakePrivateFolder(path));
        ASSERT_TRUE(WriteAllBytes(path + "/doc.ptk", "the user's"));
    }
    ASSERT_TRUE(WriteAllBytes(foreignMark + "/.zwt_staging.12346.AbC123", "doc.ptk"));

    CStagingFolder::RemoveStale(f);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(Entries(killedWithMemo), QStringList{"memo.txt"});
    EXPECT_TRUE(QFileInfo::exists(open + "/doc.ptk"));
    EXPECT_TRUE(QFileInfo::exists(held.FilePath()));
    for (const QString& path : {backup, keepme, unmarked, foreignMark})
        EXPECT_EQ(ReadAllBytes(path + "/doc.ptk"), "the user's") << path.toStdString();
    EXPECT_EQ(Entries(foreignMark).size(), 2);
}

// The name form alone cannot tell a user's ".zwt_staging.12345.keepme" from the program's
// folder (the mark does, above); it only rules other names out.
TEST(StagingFolder, TheNameFormIsExact)
{
    for (const char* name : {".zwt_staging.1.abcdef", ".zwt_staging.12345.AbC123", ".zwt_staging.12345.keepme"})
        EXPECT_TRUE(CStagingFolder::IsStagingFolderName(name)) << name;
    for (const char* name : {".zwt_staging.backup", ".zwt_staging.12345.keepme2", ".zwt_staging.12345.AbC12",
                             ".zwt_staging.0.abcdef", ".zwt_staging..abcdef", ".zwt_staging.1.abc-ef", "zwt_staging.1.abcdef"})
        EXPECT_FALSE(CStagingFolder::IsStagingFolderName(name)) << name;
}
