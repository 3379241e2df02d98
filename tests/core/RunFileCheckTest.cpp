#include "core/RunFileCheck.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(RunFileCheck, PathsAreTheSameFileWhereverTheyLead)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    ASSERT_TRUE(WriteAllBytes(d + "in.csv", "x"));
    ASSERT_TRUE(WriteAllBytes(d + "other.csv", "x"));
    ASSERT_TRUE(QDir().mkpath(d + "sub"));
    ASSERT_TRUE(QFile::link(d + "in.csv", d + "link.csv"));
    ASSERT_TRUE(QFile::link(d + "sub", d + "sublink"));
    ASSERT_EQ(::link(QFile::encodeName(d + "in.csv").constData(), QFile::encodeName(d + "hard.csv").constData()), 0);
    ASSERT_TRUE(QFile::link(d + "sub/new.txt", d + "dangling.txt"));
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"in.csv", "in.csv", true},
        {"in.csv", "sub/../in.csv", true},
        {"in.csv", "link.csv", true},             // a symbolic link
        {"in.csv", "hard.csv", true},             // a hard link
        {"in.csv", "other.csv", false},
        {"sub/new.txt", "sublink/new.txt", true}, // not there yet, through a linked folder
        {"sub/new.txt", "dangling.txt", true},    // a link to a file that the run would create
        {"sub/new.txt", "sub/New.txt", false},
        {"in.csv", "sub/in.csv", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRunFileCheck::SameFile(d + c.a, d + c.b), c.same) << c.a << " " << c.b;

    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "fifo").constData(), 0600), 0);
    EXPECT_TRUE(CRunFileCheck::IsOtherThanRegularFile(d + "fifo"));
    EXPECT_TRUE(CRunFileCheck::IsOtherThanRegularFile(d + "sub"));
    EXPECT_TRUE(CRunFileCheck::IsOtherThanRegularFile("/dev/null"));
    EXPECT_FALSE(CRunFileCheck::IsOtherThanRegularFile(d + "link.csv"));
    EXPECT_FALSE(CRunFileCheck::IsOtherThanRegularFile(d + "missing.txt"));
}
