#include "core/StatusText.h"
#include "core/StringTable.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
QString Filled(int id, const QString& x = QString(), const QString& y = QString(), const QString& z = QString())
{
    return CStringTable::Load(id).replace("XXXX", x).replace("YYYY", y).replace("ZZZZ", z);
}
} // namespace

// What the program writes as a status, and nothing else, may be one: files that begin as a status
// does (FF FE) but hold a database, a table or a style sheet are none.
TEST(StatusText, OnlyNothingOrTheProgramsOwnMessagesMayBeAStatus)
{
    const QString ksx = "/job/ジョブ.ksx";
    const QString interrupted = Filled(1009, ksx, "SIGTERM") + "\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        bool status;
    } cases[] = {
        {"nothing", {}, true},
        {"FF FE alone", CUtf16TextFile::Bom(), true},
        {"a message", CStatusText::Bytes(interrupted), true},
        {"a message naming a path with a line break", CStatusText::Bytes(Filled(1009, "a\r\nb.ksx", "SIGINT") + "\r\n"), true},
        {"the text of a run under way", CStatusText::Bytes(Filled(1024, "123", "2026/01/02 03:04:05", ksx) + "\r\n"), true},
        {"refusals in turn", CStatusText::Bytes(Filled(296, "/a.csv") + "\r\n\r\n" + Filled(348, "/b.csv") + "\r\n"), true},
        {"a file error", CStatusText::Bytes("missing.ksx\r\n" + CFileReason::Text(ENOENT) + "\r\n"), true},
        {"a message without its line break", CStatusText::Bytes(Filled(1009, ksx, "SIGTERM")), false},
        {"a message and more", CStatusText::Bytes(interrupted + "old\r\n"), false},
        {"more and a message", CStatusText::Bytes("old\r\n" + interrupted), false},
        {"a text of no message", CStatusText::Bytes("old\r\n"), false},
        {"a message without FF FE", CUtf16TextFile::Encode(interrupted), false},
        {"a message in UTF-8", interrupted.toUtf8(), false},
        {"an odd byte after a message", CStatusText::Bytes(interrupted) + "x", false},
        {"a database", CStatusText::Bytes("商品コード,商品名\r\n1,ペン\r\n"), false},
        {"a table", CStatusText::Bytes("あ\tア\r\nい\tイ\r\n"), false},
        {"a style sheet", CStatusText::Bytes("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<kelvaran_style_sheet/>\r\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CStatusText::MayBeAStatus(c.bytes), c.status);
    }
    // A status longer than any the program writes is none.
    QString many;
    while ((many.size() + 1) * 2 <= CStatusText::kMaxBytes)
        many += interrupted;
    EXPECT_FALSE(CStatusText::MayBeAStatus(CStatusText::Bytes(many)));
}

// A file is examined without waiting on it: a pipe or a folder is no status, a missing file may
// become one, and the identity of what was examined is kept.
TEST(StatusText, ExamineTellsWhatIsAtThePath)
{
    QTemporaryDir dir;
    const QString status = dir.filePath("st.txt");
    const QString csv = dir.filePath("db.csv");
    const QString pipe = dir.filePath("pipe");
    ASSERT_TRUE(WriteAllBytes(status, CStatusText::Bytes(Filled(1023, "/job.ksx") + "\r\n")));
    ASSERT_TRUE(WriteAllBytes(csv, CStatusText::Bytes("a,b\r\n1,2\r\n")));
    ASSERT_TRUE(WriteAllBytes(dir.filePath("empty"), {}));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        bool exists, status;
    } cases[] = {
        {status, true, true}, {dir.filePath("empty"), true, true}, {dir.filePath("none"), false, true},
        {csv, true, false},   {pipe, true, false},                 {dir.path(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const CStatusText::SFile file = CStatusText::Examine(c.path);
        EXPECT_EQ(file.exists, c.exists);
        EXPECT_EQ(file.mayBeAStatus, c.status);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(status).constData(), &st), 0);
    const CStatusText::SFile file = CStatusText::Examine(status);
    EXPECT_EQ(file.ino, st.st_ino);
    EXPECT_EQ(file.size, st.st_size);
}
