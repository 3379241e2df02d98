#include "platform/FileReason.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
bool IsAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A socket bound at `path`: a file that exists and that no open can read.
struct SBoundSocket {
    explicit SBoundSocket(const QString& path) : fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SBoundSocket() { ::close(fd); }
    int fd;
    bool bound = false;
};
} // namespace

TEST(FileReason, TheErrorsUsersMeetReadInJapaneseAndOthersKeepTheSystemsText)
{
    const struct {
        int error;
        const char16_t* text; // exact where tests elsewhere rely on it; else only Japanese
    } cases[] = {
        {ENOENT, u"ファイルまたはフォルダが見つかりません。"},
        {EACCES, u"アクセスが拒否されました（アクセス権がありません）。"},
        {EISDIR, u"ファイルではなく、フォルダです。"},
        {EPERM, nullptr},  {ENOTDIR, nullptr}, {EROFS, nullptr},  {ENOSPC, nullptr},   {EDQUOT, nullptr},
        {EEXIST, nullptr}, {EBUSY, nullptr},   {ETXTBSY, nullptr}, {EIO, nullptr},     {ENAMETOOLONG, nullptr},
        {ELOOP, nullptr},  {EMFILE, nullptr},  {ENFILE, nullptr},  {EFBIG, nullptr},   {ENOEXEC, nullptr},
        {ENOMEM, nullptr}, {ENXIO, nullptr},
    };
    QSet<QString> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const QString text = CFileReason::Text(c.error);
        if (c.text) {
            EXPECT_EQ(text, QString::fromUtf16(c.text));
        }
        EXPECT_FALSE(IsAscii(text)) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(c.error))));
        EXPECT_FALSE(seen.contains(text)) << "two errors read alike: " << text.toStdString();
        seen.insert(text);
    }
    // Any other number: the system's own text and the number, so the cause is not lost.
    const QString other = CFileReason::Text(EXDEV);
    EXPECT_FALSE(IsAscii(other));
    EXPECT_TRUE(other.contains(QString::fromLocal8Bit(std::strerror(EXDEV)))) << other.toStdString();
    EXPECT_TRUE(other.contains(QString::number(EXDEV)));
    EXPECT_EQ(CFileReason::Text(0), CFileReason::Text(EIO));
}

// The number behind a failed open, also where Qt refused the file itself and left errno as it was.
TEST(FileReason, AFailedOpenGivesTheSystemsNumber)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file.txt"), closed = dir.filePath("closed.txt");
    ASSERT_TRUE(WriteAllBytes(file, "x") && WriteAllBytes(closed, "x") && MakeUnreadable(closed));
    const SBoundSocket socket(dir.filePath("socket"));
    ASSERT_TRUE(socket.bound);
    const struct {
        QString path;
        QIODevice::OpenMode mode;
        int error;
    } cases[] = {
        {dir.filePath("missing.txt"), QIODevice::ReadOnly, ENOENT},
        {dir.path(), QIODevice::ReadOnly, EISDIR}, // open(2) succeeds; Qt says no
        {dir.path(), QIODevice::WriteOnly, EISDIR},
        {file + "/below", QIODevice::ReadOnly, ENOTDIR},
        {dir.filePath("no folder/new.txt"), QIODevice::WriteOnly, ENOENT},
        {dir.filePath("socket"), QIODevice::ReadOnly, ENXIO}, // the open's number: the path alone tells nothing
        {QString(), QIODevice::ReadOnly, ENOENT},
        {closed, QIODevice::ReadOnly, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFile f(c.path);
        errno = EXDEV; // what an earlier call may have left
        const int error = RunBoundByFileModes([&] { return f.open(c.mode) ? 0 : CFileReason::Error(f); });
        EXPECT_EQ(error, c.error) << std::strerror(error);
    }
}

TEST(FileReason, WhyAProgramCannotBeStarted)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("run.sh"), plain = dir.filePath("plain.sh");
    ASSERT_TRUE(WriteAllBytes(script, "#!/bin/sh\n") && WriteAllBytes(plain, "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(CFileReason::ExecError(script), 0);
    EXPECT_EQ(CFileReason::ExecError(plain), EACCES); // not even root runs a file nobody may run
    EXPECT_EQ(CFileReason::ExecError(dir.filePath("missing")), ENOENT);
    EXPECT_EQ(CFileReason::ExecError(dir.path()), EISDIR);
    EXPECT_EQ(CFileReason::ExecError(QString()), ENOENT);
}

// Only a path where nothing is counts as missing; one the system will not follow to its end, or a
// folder, is named with its reason.
TEST(FileReason, WhatKeepsAPathFromItsFile)
{
    QTemporaryDir dir;
    CUnsearchableFolder locked(dir.filePath("locked"));
    const QString file = dir.filePath("file.txt");
    ASSERT_TRUE(WriteAllBytes(file, "x") && WriteAllBytes(locked.FilePath("in.csv"), "x") && locked.Lock());
    ASSERT_EQ(::symlink("loop", QFile::encodeName(dir.filePath("loop")).constData()), 0);
    ASSERT_EQ(::symlink("gone", QFile::encodeName(dir.filePath("dangling")).constData()), 0);
    const struct {
        QString path;
        int error;
    } cases[] = {
        {file, 0},
        {dir.filePath("missing.txt"), 0},
        {dir.filePath("no folder/missing.txt"), 0},
        {file + "/below", 0}, // ENOTDIR: a file where a folder should be, so nothing is there
        {dir.filePath("dangling"), 0},
        {QString(), 0},
        {dir.path(), EISDIR},
        {locked.FilePath("in.csv"), EACCES},
        {locked.FilePath("missing.csv"), EACCES}, // the system does not say whether it is there
        {dir.filePath("loop"), ELOOP},
        {dir.filePath(QString(300, u'a')), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int error = RunBoundByFileModes([&] { return CFileReason::ReachError(c.path); });
        EXPECT_EQ(error, c.error) << std::strerror(error);
    }
}
