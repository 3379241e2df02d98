/*
 * Runs a backup collection into a chosen folder, then the log step on its result, and checks the
 * log text entry by entry. The collection has to come first, because its folder, job file name and
 * references are what the log step is built from. The log is read back as UTF-16 and compared
 * whole, so order, numbering, sizes and times all count. Separate cases cover a job without
 * inputs, the size and date texts of a huge and a missing file, and a log path that cannot be
 * written.
 */
#include "core/NumberFormat.h"
#include "prepare/E01_CreateBackupFile.h"
#include "tests/prepare/BackupFixture.h"

namespace {
struct E01_CreateBackupFile : CBackupFixture {
    // Collects the saved job and writes the log; the log's text.
    QString CollectAndLog(const QDateTime& ksxTime)
    {
        app.Boxes().ScriptAnswers({});
        CE01_Backup backup;
        backup.SetFolder(chosen);
        EXPECT_EQ(backup.ExecProc(), 0);
        // The log prints the collected job's modification time, so the copy gets a fixed one
        // before the log step runs. Qt sets a file time only on an open file, hence the open and
        // close around it.
        QFile collected(chosen + "/job.ksx");
        EXPECT_TRUE(collected.open(QIODevice::ReadWrite));
        EXPECT_TRUE(collected.setFileTime(ksxTime, QFileDevice::FileModificationTime));
        collected.close();
        ::CE01_CreateBackupFile log(backup.GetFolder(), backup.GetKSXFName(), backup.GetReferences());
        EXPECT_EQ(log.ExecProc(), 0);
        const QByteArray bytes = ReadAllBytes(CE01_Backup::FilePath(app.GetINI()->GetBackUpFName()));
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
        // Two bytes of byte order mark are skipped and the remaining bytes halved, since the count
        // is in 16-bit units. The bytes FF FE mean little-endian, so the cast suits a
        // little-endian host.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }
};

TEST_F(E01_CreateBackupFile, ListsEveryCollectedFileInOrder)
{
    // The single-digit parts show that the log pads nothing with zeros: 9:07:02 is expected as
    // 9:7:2.
    const QDateTime t1(QDate(2024, 3, 5), QTime(9, 7, 2));
    const QDateTime t2(QDate(2021, 12, 31), QTime(23, 59, 58));
    const QDateTime t3(QDate(2025, 1, 2), QTime(0, 0, 0));
    Make(home + "/sys/table/s.rep", QByteArray(1234, 's'), t1);
    Make(home + "/usr/table/u.rep", "usr", t2);
    // The target is relative, and the log is expected to give it exactly as stored in the link.
    ASSERT_TRUE(QFile::link("u.rep", home + "/usr/table/link.rep"));
    Make(data + "/a.csv", "abc", t3);
    AddInput(data + "/a.csv");
    Doc().m_pInitial->m_SampleText.SetValue(data + "/missing.txt"); // not collected: no entry, no gap
    AddTable(home + "/usr/table/u.rep");                            // listed twice
    AddSortTable(home + "/sys/table/s.rep");                        // listed once
    Doc().m_pExecution->m_pOutputText->m_strFName = data + "/a.csv"; // the same file, collected into "job" too
    Save();
    const QByteArray ksxBytes = ReadAllBytes(ksx);
    const QString text = CollectAndLog(t1);
    const QString size = FormatThousands(ReadAllBytes(chosen + "/job.ksx").size());
    // The fixed files come by path, then the categories in rising number, the job file last. The
    // data file a.csv has two entries because it is collected to two places. The closing empty
    // string makes the join end the text with a line break.
    const QString expected = QStringList({
        "★★★ ファイル収集結果 ★★★",
        "1)分類=①固定ファイル,更新日時=2024/3/5 9:7:2,ファイルサイズ=1,234バイト",
        "旧：" + home + "/sys/table/s.rep",
        "新：" + chosen + "/sys/table/s.rep",
        "2)分類=①固定ファイル,リンク先=u.rep", // a link, not its target's time and size
        "旧：" + home + "/usr/table/link.rep",
        "新：" + chosen + "/usr/table/link.rep",
        "3)分類=①固定ファイル,更新日時=2021/12/31 23:59:58,ファイルサイズ=3バイト",
        "旧：" + home + "/usr/table/u.rep",
        "新：" + chosen + "/usr/table/u.rep",
        "4)分類=②オリジナルDB,更新日時=2025/1/2 0:0:0,ファイルサイズ=3バイト",
        "旧：" + data + "/a.csv",
        "新：" + chosen + "/job/db/a.csv",
        "5)分類=⑤変換テーブル,更新日時=2021/12/31 23:59:58,ファイルサイズ=3バイト",
        "旧：" + home + "/usr/table/u.rep",
        "新：" + chosen + "/job/table/u.rep",
        "6)分類=⑧一括実行用タグ付きテキスト,更新日時=2025/1/2 0:0:0,ファイルサイズ=3バイト",
        "旧：" + data + "/a.csv",
        "新：" + chosen + "/job/a.csv",
        "7)分類=⑪KSX,更新日時=2024/3/5 9:7:2,旧ファイルサイズ=" + FormatThousands(ksxBytes.size()) +
            "バイト,新ファイルサイズ=" + size + "バイト",
        "旧：" + ksx,
        "新：" + chosen + "/job.ksx",
        "★★★ 以上 7ファイルを収集 ★★★",
        "",
    }).join("\r\n");
    EXPECT_EQ(text, expected);
}

TEST_F(E01_CreateBackupFile, AnEmptyJobEndsWithOne)
{
    // With these names cleared, the job file itself is the one entry left to list.
    for (auto& entry : Doc().m_pExecution->m_aIntermediate)
        entry->m_strFName.clear();
    Save();
    const QDateTime t(QDate(2020, 2, 29), QTime(12, 0, 1));
    const QStringList lines = CollectAndLog(t).split("\r\n");
    // Six parts: the title, three lines for the one entry, the closing line, and the empty piece
    // after the last line break.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[1].startsWith("1)分類=⑪KSX,更新日時=2020/2/29 12:0:1,旧ファイルサイズ="));
    EXPECT_EQ(lines[4], "★★★ 以上 1ファイルを収集 ★★★");
}

TEST_F(E01_CreateBackupFile, SizesAreSixtyFourBitAndMissingTimesHaveTheirMarks)
{
    const QString big = home + "/big.bin";
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The size lies above 2^32, so a 32-bit count would give 705,032,827 instead. Resizing writes
    // no data, but some file systems refuse it, and then the test is skipped.
    if (!file.resize(5'000'000'123LL))
        GTEST_SKIP() << "no room for a sparse file";
    file.close();
    EXPECT_EQ(::CE01_CreateBackupFile::GetFileSizeText(big), "5,000,000,123");
    EXPECT_EQ(::CE01_CreateBackupFile::GetFileSizeText(home + "/none"), "");
    // An invalid QDate gives 0 for its parts and an invalid QTime gives -1, which is where these
    // marks come from.
    EXPECT_EQ(::CE01_CreateBackupFile::GetFileDateText(home + "/none"), "0/0/0 -1:-1:-1");
}

TEST_F(E01_CreateBackupFile, AnUnwritableLogFails)
{
    Save();
    ASSERT_TRUE(QDir().mkpath(CE01_Backup::FilePath(app.GetINI()->GetBackUpFName()))); // a folder in the way
    ::CE01_CreateBackupFile log(chosen, ksx, {});
    EXPECT_EQ(log.ExecProc(), 1);
    EXPECT_EQ(Shown().size(), 1);
}
} // namespace
