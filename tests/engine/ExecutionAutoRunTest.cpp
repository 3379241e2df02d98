// Batch runs of the built executable in automatic mode, without a display.
#include "core/StringTable.h"
#include "tests/engine/ExecutionFixture.h"

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {
int RunZwt(const QString& workDir, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(ZWT_BUILD_DIR "/zwt"), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

QString Utf16Text(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

QString LogText(const CTestHome& home)
{
    return Utf16Text(home.FilePath(QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month())));
}
} // namespace

TEST(ExecutionAutoRun, BatchRunCompletesWithExit100AndItsMilestones)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, true));
    EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}), 100);
    EXPECT_TRUE(Utf16Text(folder + "st.txt").isEmpty());
    const QString log = LogText(home);
    const qsizetype start = log.indexOf(QStringLiteral("★★★ 一括実行開始 ★★★"));
    const qsizetype end = log.indexOf(QStringLiteral("★★★ 一括実行正常終了 ★★★"));
    EXPECT_GE(start, 0);
    EXPECT_GT(end, start);
    EXPECT_FALSE(log.contains("[ERROR]"));
}

TEST(ExecutionAutoRun, RunsThatCannotWriteOrHaveNoOutputExit101)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();

    // Every output off: the parameter check refuses a run that would make nothing.
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, false));
    EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}), 101);
    EXPECT_EQ(Utf16Text(folder + "st.txt"), CStringTable::Load(384) + "\r\n");

    // The tagged text in a missing folder: the pre-run check stops the run before it starts.
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, true));
    EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/o:" + folder + "missing/out.txt", "/s:st.txt"}), 101);
    EXPECT_EQ(Utf16Text(folder + "st.txt"), CStringTable::Load(276).replace("XXXX", folder + "missing/out.txt") + "\r\n");
    EXPECT_FALSE(LogText(home).contains(QStringLiteral("★★★ 一括実行開始 ★★★")));
    EXPECT_FALSE(QFile::exists(folder + "missing"));
}
