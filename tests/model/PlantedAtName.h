#pragma once
// What anyone may put at a name the program predicts (a work file's, "<name>_<pid>"): links, a
// folder, a FIFO. Each is planted in turn while `read` runs; afterwards it stands as it was, and
// nothing was made, opened, changed or removed where the links lead.
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planted {

// What stands at `path`, for a comparison before and after.
inline QString Describe(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "link to " + info.symLinkTarget();
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "nothing";
    if (S_ISDIR(st.st_mode))
        return "folder of " + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',');
    if (S_ISFIFO(st.st_mode))
        return "FIFO";
    return "file of " + QString::fromLatin1(ReadAllBytes(path).toHex());
}

// Runs `read` with each thing at `name` in turn; `read` checks what it read.
inline void ExpectEachLeftAsItWas(const QString& name, const std::function<void()>& read)
{
    QTemporaryDir elsewhere; // where the links lead: the user's folder
    const QString e = elsewhere.path() + "/";
    ASSERT_TRUE(WriteAllBytes(e + "precious.txt", "the user's file"));
    const struct {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a file", [&] { return QFile::link(e + "precious.txt", name); }},
        {"a link to a file not there yet", [&] { return QFile::link(e + "made-through-it.txt", name); }},
        {"a link into a folder not there", [&] { return QFile::link(e + "gone/x.txt", name); }},
        {"a folder", [&] { return QDir().mkpath(name + "/inside"); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0; }},
    };
    const QString folder = QFileInfo(name).path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.plant());
        const QString before = Describe(name);
        const QStringList around = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(elsewhere.path()).constData(),
                                      IN_CREATE | IN_DELETE | IN_OPEN | IN_MODIFY | IN_ATTRIB),
                  0);
        read();
        char events[4096];
        const ssize_t seen = ::read(watch, events, sizeof events);
        ::close(watch);
        EXPECT_LE(seen, 0) << "something touched the folder a link leads to";
        EXPECT_EQ(Describe(name), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), around);
        EXPECT_EQ(ReadAllBytes(e + "precious.txt"), "the user's file");
        EXPECT_FALSE(QFileInfo::exists(e + "made-through-it.txt"));
        EXPECT_FALSE(QFileInfo::exists(e + "gone"));
        if (QFileInfo(name).isDir() && !QFileInfo(name).isSymLink())
            ASSERT_TRUE(QDir(name).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(name));
    }
}

} // namespace planted
