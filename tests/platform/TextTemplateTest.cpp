/*
 * Checks how placeholders in text patterns are filled, and the exact bytes that UTF-16 files hold
 * on disk, written in a temporary folder.
 */
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TextTemplate, FillsOnlyItsOwnPlaceholdersInOnePass)
{
    // The %s inside the first value is not filled again, so "c" goes to the pattern's own second
    // %s.
    EXPECT_EQ(TextTemplate::FillS("/i:%s /l:%s", {"a %s b", "c"}), "/i:a %s b /l:c");
    EXPECT_EQ(TextTemplate::FillS("%d %s %x", {"v"}), "%d v %x");
    EXPECT_EQ(TextTemplate::FillS("%s-%s", {"only"}), "only-");
    EXPECT_EQ(TextTemplate::FillD("monthlog_%02d.txt", 3), "monthlog_03.txt");
    EXPECT_EQ(TextTemplate::FillD("!#ソートキー%d", 12), "!#ソートキー12");
    EXPECT_EQ(TextTemplate::FillD("m.txt", 3), "m.txt");
    EXPECT_EQ(TextTemplate::FillD("100% %s", 3), "100% %s");
    // The YYYY put in for XXXX stays; only the YYYY already in the input becomes y.
    EXPECT_EQ(TextTemplate::ReplaceTokens("XXXX and XXXX, YYYY", {{"XXXX", "YYYY"}, {"YYYY", "y"}}),
              "YYYY and YYYY, y");
}

TEST(Utf16TextFile, WritesMarkAndLittleEndianAndNeverHalfAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(path, u"a\u3042\r\n"), 0);
    // Two mark bytes and four 2-byte units make 10. The length is explicit because the text holds
    // zero bytes, and the split literal keeps "a" out of the \xFE escape.
    EXPECT_EQ(ReadAllBytes(path), QByteArray("\xFF\xFE" "a\0\x42\x30\r\0\n\0", 10));

    CUtf16TextFile f;
    ASSERT_EQ(f.Open(path), 0);
    f.WriteLine(u"new");
    f.Discard(); // an abandoned write leaves the old file
    EXPECT_EQ(ReadAllBytes(path).size(), 10);

    // The first call creates the file with its mark, the second adds none: 2 + 6 + 6 = 14 bytes.
    ASSERT_EQ(CUtf16TextFile::AppendLine(dir.filePath("log.txt"), u"x"), 0);
    ASSERT_EQ(CUtf16TextFile::AppendLine(dir.filePath("log.txt"), u"y"), 0);
    EXPECT_EQ(ReadAllBytes(dir.filePath("log.txt")), QByteArray("\xFF\xFEx\0\r\0\n\0y\0\r\0\n\0", 14));
    EXPECT_EQ(CUtf16TextFile::WriteWhole(dir.filePath("no/such/folder.txt"), u"x"), 1);
}
