#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"
#include "platform/PtkDocument.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct InjectedFullDisk {
    explicit InjectedFullDisk(qint64 after) { CFileWriter::InjectFailureAfter(after); }
    ~InjectedFullDisk() { CFileWriter::InjectFailureAfter(-1); }
};

const QByteArray kEarlier = "the earlier good file\r\n";
} // namespace

// Every writer that puts a file in place goes through the checked writer: a write that stops short
// fails with the system's reason, and the earlier file stays byte for byte.
TEST(FileWriter, AFullDiskKeepsTheEarlierFileAndSaysWhy)
{
    const QString big(5000, u'字');
    struct Case {
        const char* name;
        std::function<int(const QString& path, QString* why)> write;
    };
    const Case cases[] = {
        {"whole", [&](const QString& p, QString* why) { return CFileWriter::WriteWhole(p, big.toUtf8(), why); }},
        {"utf16 stream",
         [&](const QString& p, QString* why) {
             CUtf16TextFile f;
             if (f.Open(p) != 0)
                 return 1;
             for (int i = 0; i < 10; ++i)
                 f.WriteLine(big);
             const int r = f.Commit();
             *why = f.ErrorString();
             return r;
         }},
        {"utf16 whole", [&](const QString& p, QString* why) { return CUtf16TextFile::WriteWhole(p, big, why); }},
        {"layout document",
         [&](const QString& p, QString* why) {
             CPtkDocument doc;
             doc.AddSection(QStringLiteral("本文"), big);
             const int r = doc.Save(p);
             *why = doc.ErrorString();
             return r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        ASSERT_TRUE(WriteAllBytes(path, kEarlier));
        QString why;
        {
            InjectedFullDisk full(4000);
            EXPECT_EQ(c.write(path, &why), 1);
        }
        EXPECT_TRUE(why.contains(CFileReason::Text(ENOSPC))) << why.toStdString();
        EXPECT_EQ(ReadAllBytes(path), kEarlier);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
        // The same writer without the fault puts the whole file in place.
        EXPECT_EQ(c.write(path, &why), 0);
        EXPECT_GT(ReadAllBytes(path).size(), 10000);
    }
}

// A real short write: the process may not grow a file past 8 KiB. The write stops part-way, the
// writer asks again and reports the system's reason instead of "Unknown error".
TEST(FileWriter, ARealShortWriteFailsWithTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    ASSERT_TRUE(WriteAllBytes(path, kEarlier));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const int result = CFileWriter::WriteWhole(path, QByteArray(20000, 'x'), &why);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(why, CFileReason::Text(EFBIG));
    EXPECT_EQ(ReadAllBytes(path), kEarlier);
}

// Each write-side call of a write (open, write, flush, link, rename, close) can fail. Whichever
// fails, the write fails with the system's reason, the earlier file stays byte for byte and no
// new file is left beside it; a write into a new name leaves no file at all.
TEST(FileWriter, EachFailingCallKeepsTheEarlierFileAndSaysWhy)
{
    const struct {
        CFileCalls::Kind kind;
        int error;
    } cases[] = {{CFileCalls::kOpen, ENOSPC}, {CFileCalls::kWrite, EIO},   {CFileCalls::kFlush, EIO},
                 {CFileCalls::kLink, ENOSPC}, {CFileCalls::kRename, EIO}, {CFileCalls::kClose, EIO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        for (const bool earlier : {true, false}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("out.txt");
            ASSERT_TRUE(!earlier || WriteAllBytes(path, kEarlier));
            CFileCalls::Reset();
            CFileCalls::FailCall(c.kind, 1, c.error);
            QString why;
            EXPECT_EQ(CFileWriter::WriteWhole(path, "the new file", &why), 1);
            EXPECT_EQ(why, CFileCalls::Reason(c.error));
            EXPECT_EQ(CFileCalls::Calls(c.kind), 1);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), earlier ? QStringList{"out.txt"} : QStringList());
            EXPECT_EQ(ReadAllBytes(path), earlier ? kEarlier : QByteArray());
        }
    }
    // Without a fault one write makes each of these calls once.
    QTemporaryDir dir;
    CFileCalls::Reset();
    ASSERT_EQ(CFileWriter::WriteWhole(dir.filePath("out.txt"), "the new file"), 0);
    for (CFileCalls::Kind kind : {CFileCalls::kOpen, CFileCalls::kWrite, CFileCalls::kFlush, CFileCalls::kLink,
                                  CFileCalls::kRename, CFileCalls::kClose})
        EXPECT_EQ(CFileCalls::Calls(kind), 1) << int(kind);
    EXPECT_EQ(CFileCalls::Calls(CFileCalls::kAny), 6);
    EXPECT_EQ(ReadAllBytes(dir.filePath("out.txt")), QByteArray("the new file"));
}

// A file is written where the system puts it, however its path is spelled: through a linked
// folder followed by ".." (the parent of the link's target, not the folder the text names), and
// through a link into another file system, where the new file is made beside the target, so the
// last rename never crosses file systems. Nothing else is left in either folder, also for a file
// that a child made beside the target and that is put in its place.
TEST(FileWriter, EverySpellingIsWrittenWhereTheSystemPutsTheFile)
{
    QTemporaryDir dir;
    const QString d = QFileInfo(dir.path()).canonicalFilePath() + "/";
    ASSERT_TRUE(QDir().mkpath(d + "a"));
    ASSERT_TRUE(QDir().mkpath(d + "other/inner"));
    ASSERT_TRUE(QFile::link(d + "other/inner", d + "a/lk"));
    struct Case {
        QString spelling; // relative to d
        QString written;  // where the file lands
    };
    QList<Case> cases = {{"a/lk/../x.txt", d + "other/x.txt"},
                         {"a/lk/../inner/../x.txt", d + "other/x.txt"},
                         {"a/lk/x.txt", d + "other/inner/x.txt"}};
    const COtherFileSystemFolder shm(d);
    if (const QString s = shm.Path(); !s.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(s + "inner"));
        ASSERT_TRUE(QFile::link(s + "inner", d + "a/shm"));
        cases.append({"a/shm/../y.txt", s + "y.txt"});
        cases.append({"a/shm/y.txt", s + "inner/y.txt"});
    } else {
        ADD_FAILURE() << "no other file system in /dev/shm to write into";
    }
    for (const bool madeElsewhere : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((c.spelling + (madeElsewhere ? " (made elsewhere)" : "")).toStdString());
            const QString path = d + c.spelling;
            EXPECT_EQ(CFileWriter::Target(path), c.written);
            QString why;
            if (madeElsewhere) {
                const QString made = QFileInfo(c.written).path() + "/made elsewhere";
                ASSERT_TRUE(WriteAllBytes(made, "bytes of " + c.spelling.toUtf8()));
                EXPECT_EQ(CFileWriter::PutInPlace(made, path, &why), 0) << why.toStdString();
            } else {
                EXPECT_EQ(CFileWriter::WriteWhole(path, "bytes of " + c.spelling.toUtf8(), &why), 0) << why.toStdString();
            }
            EXPECT_EQ(ReadAllBytes(c.written), "bytes of " + c.spelling.toUtf8());
            EXPECT_EQ(QDir(QFileInfo(c.written).path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QFileInfo(c.written).fileName()});
            ASSERT_TRUE(QFile::remove(c.written));
        }
    }
    EXPECT_EQ(QDir(d + "a").entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Replacing a file keeps what the user set on it: its mode, and a symbolic link stays a link to
// the file that receives the bytes. A file the user may not change is refused, not replaced. The
// same holds for a file that another writer made beside it and that is put in its place.
TEST(FileWriter, AReplacedFileKeepsItsModeAndItsLink)
{
    using Put = std::function<int(const QString& path, const QByteArray& bytes, QString* why)>;
    const struct {
        const char* how;
        Put put;
    } writers[] = {
        {"written", [](const QString& path, const QByteArray& bytes, QString* why) {
             return CFileWriter::WriteWhole(path, bytes, why);
         }},
        {"made elsewhere", [](const QString& path, const QByteArray& bytes, QString* why) {
             const QString made = QFileInfo(CFileWriter::Target(path)).absolutePath() + "/made elsewhere";
             return WriteAllBytes(made, bytes) ? CFileWriter::PutInPlace(made, path, why) : -1;
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.how);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("real")));
        const QString target = dir.filePath("real/target.txt"), link = dir.filePath("link.txt");
        ASSERT_TRUE(WriteAllBytes(target, kEarlier));
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        ASSERT_TRUE(QFile::link("real/target.txt", link));
        EXPECT_EQ(CFileWriter::Target(link), target);
        ASSERT_EQ(w.put(link, "through the link", nullptr), 0);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ReadAllBytes(target), QByteArray("through the link"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);

        QString why;
        if (::geteuid() != 0) { // root writes anyway
            ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
            EXPECT_EQ(w.put(target, "not allowed", &why), 1);
            EXPECT_EQ(why, CFileCalls::Reason(EACCES));
            EXPECT_EQ(ReadAllBytes(target), QByteArray("through the link"));
        }

        // A folder where the file should be is no file to replace.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
        EXPECT_EQ(w.put(dir.filePath("folder"), "into a folder", &why), 1);
        EXPECT_EQ(why, CFileCalls::Reason(EISDIR));
        EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    }
}

// A file that must be written wherever it may be (the status file), not there yet, on a full disk:
// there is nothing to write in place, and the reason is the full disk's, not a missing file's.
TEST(FileWriter, ANewFileThatFindsNoRoomIsNamedWithTheFullDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("st.txt");
    CFileCalls::Reset();
    CFileCalls::FailCall(CFileCalls::kWrite, 1, ENOSPC);
    QString why;
    EXPECT_EQ(CFileWriter::WriteWholeOrInPlace(path, "text", &why), 1);
    CFileCalls::Reset();
    EXPECT_EQ(why, CFileCalls::Reason(ENOSPC));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
