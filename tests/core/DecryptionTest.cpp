/*
 * Checks CDecryption on files the test encrypts itself: marker bytes followed by the RC4 of a
 * known plain text. The key and the cipher are built here independently, so a slip in the
 * program's own shows up as a mismatch. DecryptFile does the work and returns 0 or 1; WasEncrypted
 * and GetData are read after it, along with the output file. Input without the marker is expected
 * to come out unchanged.
 */
#include "core/Decryption.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace {
// First 16 bytes of the SHA-1 of "vexa", worked out apart from the program.
const QByteArray kKey = QByteArray::fromHex("1457f0cb8cc696c8c6fa501d05e71fac");

// A plain RC4 of the test's own, so the known answer does not lean on the program's cipher.
QByteArray Rc4(const QByteArray& key, QByteArray data)
{
    // The table starts as 0 to 255 in order and is only ever swapped, so it stays a permutation.
    // The key repeats through i % key.size() and therefore must not be empty.
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        // The cast matters where char is signed: a key byte of 0xF0 would count as -16 and could
        // make j a negative index.
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) % 256;
        std::swap(s[i], s[j]);
    }
    // i and j start again from 0 for the key stream. As each byte is XORed with that stream, the
    // same function both encrypts and decrypts.
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        data[n] = static_cast<char>(data[n] ^ s[(s[i] + s[j]) % 256]);
    }
    return data;
}

QByteArray LongPlain()
{
    QByteArray bytes;
    // n * 7 alone would repeat every 256 bytes; n / 256 shifts each block by one. Byte 0 is 0,
    // while byte 256 is (1792 + 1) & 0xFF = 1, so blocks that are swapped or repeated do not go
    // unnoticed.
    for (int n = 0; n < 5000; ++n)
        bytes += static_cast<char>((n * 7 + n / 256) & 0xFF);
    return bytes;
}
} // namespace

TEST(Decryption, DecryptsWhatFollowsTheMarker)
{
    // Checked first, because with a different key every case below would fail without showing why.
    ASSERT_EQ(CDecryption::Key(), kKey);
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray marker;   // as it stands in the file
        QString iniMarker;   // as the settings give it
        QByteArray plain;
    } cases[] = {
        {"table", "!$", "!$", ReadAllBytes(TestDataPath("decryption/table_sjis.txt"))},
        {"long", "!$", "!$", LongPlain()},
        {"sjis-marker", "\x88\xc3\x8d\x86", u"暗号"_qs, "plain"}, // the marker is compared in CP932
        {"no-marker", "", "", ReadAllBytes(TestDataPath("decryption/plain_utf16.txt"))}, // empty marker: all is cipher
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.plain.isEmpty());
        const QString in = dir.filePath(QString("%1.enc").arg(c.name));
        const QString out = dir.filePath(QString("%1.out").arg(c.name));
        ASSERT_TRUE(WriteAllBytes(in, c.marker + Rc4(kKey, c.plain)));
        // The old content is 100 bytes longer than the plain text, so a write that did not
        // truncate would leave a tail of x.
        ASSERT_TRUE(WriteAllBytes(out, QByteArray(c.plain.size() + 100, 'x'))); // replaced whole

        CDecryption decryption(in, out, c.iniMarker);
        ASSERT_EQ(decryption.DecryptFile(), 0) << c.name;
        EXPECT_TRUE(decryption.WasEncrypted()) << c.name;
        EXPECT_EQ(decryption.GetData(), c.plain) << c.name;
        EXPECT_EQ(ReadAllBytes(out), c.plain) << c.name;
    }
}

TEST(Decryption, CopiesPlainFilesAndHandlesTheMarkerAlone)
{
    QTemporaryDir dir;
    const QString plain = TestDataPath("decryption/plain_utf16.txt");
    CDecryption copy(plain, dir.filePath("plain.out"), "!$");
    ASSERT_EQ(copy.DecryptFile(), 0);
    EXPECT_FALSE(copy.WasEncrypted());
    EXPECT_EQ(ReadAllBytes(dir.filePath("plain.out")), ReadAllBytes(plain));

    // Shorter than the marker, or only part of it: plain.
    ASSERT_TRUE(WriteAllBytes(dir.filePath("short"), "!"));
    CDecryption shortFile(dir.filePath("short"), dir.filePath("short.out"), "!$");
    ASSERT_EQ(shortFile.DecryptFile(), 0);
    EXPECT_EQ(ReadAllBytes(dir.filePath("short.out")), "!");

    CDecryption markerOnly(TestDataPath("decryption/marker_only.bin"), dir.filePath("marker.out"), "!$");
    ASSERT_EQ(markerOnly.DecryptFile(), 0);
    EXPECT_TRUE(markerOnly.WasEncrypted());
    // An empty result must still produce a file, so its existence is asserted apart from its
    // content.
    ASSERT_TRUE(QFile::exists(dir.filePath("marker.out")));
    EXPECT_TRUE(ReadAllBytes(dir.filePath("marker.out")).isEmpty());

    // No output path: the data is read and nothing is written.
    QTemporaryDir empty;
    // A folder of its own, so that the listing below reveals any file written besides the input.
    ASSERT_TRUE(WriteAllBytes(empty.filePath("in"), "!$" + Rc4(kKey, "abc")));
    CDecryption readOnly(empty.filePath("in"), QString(), "!$");
    ASSERT_EQ(readOnly.DecryptFile(), 0);
    EXPECT_EQ(readOnly.GetData(), "abc");
    EXPECT_EQ(QDir(empty.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList {"in"});
}

TEST(Decryption, FailsWithoutTouchingTheUsersFile)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("t.txt");
    const QByteArray encrypted = "!$" + Rc4(kKey, "secret table");
    ASSERT_TRUE(WriteAllBytes(in, encrypted));

    EXPECT_EQ(CDecryption(dir.filePath("missing.txt"), dir.filePath("o"), "!$").DecryptFile(), 1);
    EXPECT_EQ(CDecryption(dir.path(), dir.filePath("o"), "!$").DecryptFile(), 1); // a folder
    EXPECT_EQ(CDecryption(in, dir.filePath("no/folder/o"), "!$").DecryptFile(), 1);
    // Output onto the input is refused, also when the same file is spelled differently, as with
    // "/./" in the next call; comparing the path strings alone would miss that one.
    EXPECT_EQ(CDecryption(in, in, "!$").DecryptFile(), 1);
    EXPECT_EQ(CDecryption(in, dir.path() + "/./t.txt", "!$").DecryptFile(), 1);
    EXPECT_EQ(CDecryption(in, dir.filePath("o"), u"!\U0001F600"_qs).DecryptFile(), 1); // no CP932 form
    EXPECT_EQ(ReadAllBytes(in), encrypted);
    EXPECT_FALSE(QFile::exists(dir.filePath("o")));
}

TEST(Decryption, WorkCopyIsPerProcessAndNeverTheUsersFileName)
{
    // The process id is part of the folder name, so two running instances get different work
    // copies. A trailing slash on the base folder must not double the separator.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(CDecryption::WorkCopyPath("/home/u/usr", "t.txt"), "/home/u/usr/zwt_work." + pid + "/t.txt");
    EXPECT_EQ(CDecryption::WorkCopyPath("/home/u/usr/", "t.txt"), "/home/u/usr/zwt_work." + pid + "/t.txt");
}
