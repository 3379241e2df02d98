/*
 * Runs the trace log against files in a temporary folder and checks what each level writes, how a
 * line is laid out, and what happens when the file cannot be opened. The log's settings are static
 * and shared by the whole process, so a test configures the log first, logs through the macros or
 * WriteLog, and then reads the file back as UTF-16. The level 2 tests close the log before they
 * read.
 */
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "platform/FileReason.h"
#include "tests/support/TestEnv.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Skips the two bytes of the FF FE mark and counts the rest in 16-bit units; the bytes must begin
// with that mark.
QString Decode(const QByteArray& b)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

struct LogFixture : ::testing::Test {
    QTemporaryDir dir;
    QString pattern() const { return dir.filePath("monthlog_%02d.txt"); }
    QString file() const { return dir.filePath(QString::asprintf("monthlog_%02d.txt", QDate::currentDate().month())); }
    // The settings outlive the fixture, so they are replaced here, before the temporary folder
    // they point into is removed.
    void TearDown() override { CTraceLog::Configure(QString(), 1); }
};

// What `act` writes to standard error.
QByteArray StandardErrorOf(const std::function<void()>& act)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    // Text already buffered must go to the real standard error before the descriptor is switched,
    // and what `act` leaves buffered must reach the file before it is switched back. Working on
    // the descriptor catches output however it is written.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    act();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    return ReadAllBytes(file.fileName());
}

// Gives START and END at level 2, and an ERROR between them when `fail` is set.
// LinesFromSeveralThreadsStayWhole tells this function from its lambda by source position, with 60
// as the bound, so this one must stay within the file's first 60 lines and the lambda after them.
int Traced(bool fail)
{
    ZWT_TRACE("CTest::Traced");
    if (fail) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}
} // namespace

TEST_F(LogFixture, LevelOneWritesErrorsAndMilestonesOnly)
{
    CTraceLog::Configure(pattern(), 1);
    Traced(false);
    Traced(true);
    ZWT_LOG(1, QStringLiteral("★★★ 一括実行開始 ★★★"));
    // The log is still open here, so lines written at level 1 must be in the file without a
    // Close().
    const QByteArray bytes = ReadAllBytes(file());
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The mark belongs to the start of the file, not to each line: two lines are written but it
    // occurs once.
    EXPECT_EQ(bytes.count(QByteArray("\xFF\xFE", 2)), 1);
    const QStringList lines = Decode(bytes).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression format(QStringLiteral(
        R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \(ZWT\)-> TraceLogTest\.cpp\(\d+\) CTest::Traced\(\) \[ERROR\]$)"));
    EXPECT_TRUE(format.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" ★★★ 一括実行開始 ★★★")));
}

// Column processing logs from several threads at once: every line stays whole and names the
// place its own thread logged from.
TEST_F(LogFixture, LinesFromSeveralThreadsStayWhole)
{
    CTraceLog::Configure(pattern(), 2);
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Even threads log one line a turn and odd ones a START and an END, so that both
                // kinds compete for the file.
                if (t % 2 == 0)
                    ZWT_LOG(1, QStringLiteral("thread %1 line %2").arg(t).arg(i));
                else
                    Traced(false);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    CTraceLog::Close();
    const QStringList lines = Decode(ReadAllBytes(file())).split("\r\n", Qt::SkipEmptyParts);
    // Two even threads give 2 * 200 = 400 lines and two odd ones 2 * 200 * 2 = 800, 1200 in all; a
    // lost or split line changes the sum.
    ASSERT_EQ(lines.size(), kThreads / 2 * kLines + kThreads / 2 * kLines * 2);
    // Anchored at both ends, so a line with a piece of another in it matches neither alternative.
    const QRegularExpression format(QStringLiteral(
        R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \(ZWT\)-> TraceLogTest\.cpp\((\d+)\) (thread \d+ line \d+|CTest::Traced\(\) \[(START|END)\])$)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = format.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // A traced line comes from the function's first lines, a thread's own line from the lambda.
        EXPECT_EQ(match.captured(2).startsWith(u"thread"), match.captured(1).toInt() > 60) << line.toStdString();
    }
}

TEST_F(LogFixture, LevelTwoAddsStartAndEnd)
{
    CTraceLog::Configure(pattern(), 2);
    Traced(true);
    CTraceLog::Close();
    const QStringList lines = Decode(ReadAllBytes(file())).split("\r\n", Qt::SkipEmptyParts);
    // The failing return still writes END, after the ERROR.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("CTest::Traced() [START]"));
    EXPECT_TRUE(lines[1].endsWith("CTest::Traced() [ERROR]"));
    EXPECT_TRUE(lines[2].endsWith("CTest::Traced() [END]"));
}

TEST_F(LogFixture, LevelZeroCreatesNoFileAndPatternWithoutMonthIsShared)
{
    CTraceLog::Configure(pattern(), 0);
    ZWT_LOG(1, "x");
    EXPECT_FALSE(QFile::exists(file()));
    // A pattern without %02d is used as it stands, so the months share one file.
    CTraceLog::Configure(dir.filePath("all.txt"), 1);
    EXPECT_EQ(CTraceLog::CurrentFile(), dir.filePath("all.txt"));
}

// Said once per file with the system's reason, not once per line, to the handler and on standard
// error in the program's words; a log configured anew is reported anew.
TEST_F(LogFixture, UnwritableLogIsReportedOnceAndNeverFails)
{
    QStringList reported;
    CTraceLog::SetFileErrorHandler([&](const QString& p, const QString& why) { reported << p + " | " + why; });
    for (const int level : {1, 2}) {
        reported.clear();
        // The folder does not exist and the log does not create it, so opening fails with ENOENT.
        // Configuring again in the second round is what allows a second report.
        CTraceLog::Configure(dir.filePath("missing/m%02d.txt"), level);
        const QByteArray err = StandardErrorOf([] {
            ZWT_LOG(1, "lost");
            Traced(true);
        });
        // Level 1 tries two lines here (the text and the ERROR) and level 2 four, with START and
        // END; either way there is one report.
        ASSERT_EQ(reported.size(), 1) << level;
        EXPECT_EQ(reported[0], CTraceLog::CurrentFile() + " | " + CFileReason::Text(ENOENT));
        EXPECT_EQ(QString::fromUtf8(err), CStringTable::Load(1092) + ": " +
                                              CStringTable::Load(1093)
                                                  .replace("XXXX", CTraceLog::CurrentFile())
                                                  .replace("YYYY", CFileReason::Text(ENOENT)) +
                                              "\n");
    }
    // The handler refers to the local `reported`, so it must be gone before the test returns.
    CTraceLog::SetFileErrorHandler(nullptr);
}

TEST_F(LogFixture, LocationKeepsOnlyTheFileName)
{
    CTraceLog::Configure(pattern(), 1);
    // A backslash separates folders just as a slash does, whatever the platform, and the location
    // set applies to the WriteLog that follows.
    SetTraceLocation("C:\\src\\core\\ZWT.cpp", 42);
    WriteLog(1, "x");
    SetTraceLocation("/src/model/KSX.cpp", 7);
    WriteLog(1, "y");
    const QString text = Decode(ReadAllBytes(file()));
    EXPECT_TRUE(text.contains("-> ZWT.cpp(42) x\r\n"));
    EXPECT_TRUE(text.contains("-> KSX.cpp(7) y\r\n"));
}
