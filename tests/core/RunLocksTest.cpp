#include "core/RunLocks.h"
#include "platform/LockFile.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

// Every spelling of one output meets one lock, beside the file the output really is: a link to
// the output, a path through "..", a linked folder, a link to a file still to be made. A name
// near the system's limit gets a shorter lock name that the system accepts, one per name.
TEST(RunLocks, EverySpellingOfAnOutputMeetsOneLock)
{
    QTemporaryDir dir;
    const QString d = QFileInfo(dir.path()).canonicalFilePath() + "/";
    ASSERT_TRUE(QDir().mkpath(d + "sub"));
    ASSERT_TRUE(WriteAllBytes(d + "real.tsv", "x"));
    ASSERT_TRUE(QFile::link(d + "real.tsv", d + "link.tsv"));
    ASSERT_TRUE(QFile::link(d + "sub", d + "sublink"));
    ASSERT_TRUE(QFile::link(d + "sub/new.tsv", d + "dangling.tsv"));
    const QString longA = QString(240, u'a') + "長い.tsv";  // 250 bytes
    const QString longB = QString(240, u'a') + "長く.tsv";  // the same head
    const QString longest = QString(251, u'b') + ".tsv"; // 255 bytes, the most a name may have
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {"real.tsv", "link.tsv", true},
        {"real.tsv", "sub/../real.tsv", true},
        {"sub/new.tsv", "sublink/new.tsv", true},
        {"sub/new.tsv", "dangling.tsv", true},
        {"sub/new.tsv", "sub/../sublink/./new.tsv", true},
        {"real.tsv", "sub/real.tsv", false},
        {longA, "sub/../" + longA, true},
        {longA, longB, false},
        {longest, longest, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + " | " + c.b).toStdString());
        const QString lockA = CRunLocks::LockPath(d + c.a);
        EXPECT_LE(QFile::encodeName(QFileInfo(lockA).fileName()).size(), NAME_MAX);
        EXPECT_TRUE(lockA.startsWith(d)) << lockA.toStdString();
        CLockFile first(lockA);
        ASSERT_EQ(first.TryLock(), CLockFile::kLocked) << first.ErrorString().toStdString();
        CLockFile second(CRunLocks::LockPath(d + c.b));
        EXPECT_EQ(second.TryLock(), c.same ? CLockFile::kHeld : CLockFile::kLocked);
    }
    EXPECT_EQ(CRunLocks::LockPath(d + "link.tsv"), d + "real.tsv.lock");
    EXPECT_EQ(QDir(d).entryList({"*.lock"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
}
