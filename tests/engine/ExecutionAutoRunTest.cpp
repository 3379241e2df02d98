// Batch runs of the built executable in automatic mode, without a display.
#include "core/StringTable.h"
#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "tests/engine/ExecutionFixture.h"

#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

namespace {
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
    EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 100);
    EXPECT_TRUE(Utf16Text(folder + "st.txt").isEmpty());
    const QString log = LogText(home);
    const qsizetype start = log.indexOf(QStringLiteral("★★★ 一括実行開始 ★★★"));
    const qsizetype end = log.indexOf(QStringLiteral("★★★ 一括実行正常終了 ★★★"));
    EXPECT_GE(start, 0);
    EXPECT_GT(end, start);
    EXPECT_FALSE(log.contains("[ERROR]")) << qPrintable(log);
}

TEST(ExecutionAutoRun, RunsThatCannotWriteOrHaveNoOutputExit101)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();

    // Every output off: the parameter check refuses a run that would make nothing.
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, false));
    EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(folder + "st.txt"), CStringTable::Load(384) + "\r\n");

    // The tagged text in a missing folder: the pre-run check stops the run before it starts.
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, true));
    EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/o:" + folder + "missing/out.txt", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(folder + "st.txt"), CStringTable::Load(276).replace("XXXX", folder + "missing/out.txt\r\n" + CFileCalls::Reason(ENOENT)) + "\r\n");
    EXPECT_FALSE(LogText(home).contains(QStringLiteral("★★★ 一括実行開始 ★★★")));
    EXPECT_FALSE(QFile::exists(folder + "missing"));
}

// An input the account may not read (mode 000): the run ends 101, its status naming the file and
// the system's reason, never an encoding fault.
TEST(ExecutionAutoRun, AnUnreadableInputIsNamedWithTheSystemsReasonInTheStatus)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, true));
    ASSERT_TRUE(MakeUnreadable(folder + "a.csv"));
    const SRunResult run = RunZwtBoundByFileModes(folder, {"/auto", "job.ksx", "/s:st.txt"});
    EXPECT_EQ(run.exitCode, 101) << run.err.toStdString();
    EXPECT_EQ(Utf16Text(folder + "st.txt"),
              CStringTable::Load(247).replace("XXXX", folder + "a.csv\r\n" + CFileReason::Text(EACCES)) + "\r\n");
    EXPECT_FALSE(QFile::exists(folder + "out.txt"));
}

// Settings a run cannot carry out fail it before it writes its outputs, the status naming the
// setting and where it is.
TEST(ExecutionAutoRun, ARunWithUnusableSettingsExits101NamingThem)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    auto processed = [](const QString& input, const QString& selection) {
        return "<text_process><new_field name=\"表示\" num=\"1\" delimiter2join=\"\" w_delimiter=\"no\"><in_field num=\"1\" name=\"" +
               input + "\"/><string_selection>" + selection + "</string_selection></new_field></text_process>";
    };
    const QString text = exectest::ExecutionXml(folder, true);
    const struct {
        QString xml;
        QString status;
    } cases[] = {
        {"<sort_keys><field num=\"1\" name=\"価格\" order=\"ascending\"/></sort_keys>" + text,
         CStringTable::Load(1010).replace("XXXX", "価格").replace("YYYY", "ソートキー")},
        // A processed column's missing input has the compound column's own message.
        {processed("価格", "") + text, CStringTable::Load(278).replace("XXXX", "表示").replace("YYYY", "価格")},
        {processed("name", "<from flag=\"yes\" num=\"0\" mark=\"(\"/>") + text,
         CStringTable::Load(1022).replace("XXXX", "表示").replace("YYYY", "開始マーク（先頭から0番目の「(」）")},
        {processed("name", "<xtract flag=\"yes\" from=\"0\" to=\"2\"/>") + text,
         CStringTable::Load(1022).replace("XXXX", "表示").replace("YYYY", "文字指定抽出（0文字目から2文字抽出）")},
        {QString(text).replace("</execution>", "<output_table output=\"yes\" fname=\"\"/></execution>"),
         CStringTable::Load(1021)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        exectest::WriteJob(folder, c.xml);
        EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
        EXPECT_EQ(Utf16Text(folder + "st.txt"), c.status + "\r\n");
        EXPECT_FALSE(QFile::exists(folder + "out.txt"));
    }
}

namespace {
// The pid of a running child of `parent` whose command is `name`, or 0.
qint64 ChildNamed(qint64 parent, const QByteArray& name)
{
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = ReadAllBytes("/proc/" + entry + "/stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1) != name)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

// Gone, or a zombie nobody has reaped yet.
bool IsGone(qint64 pid)
{
    const QByteArray stat = ReadAllBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}
} // namespace

// A "pl形式" table whose script never ends is ended with the run, whether the run is ended by
// SIGTERM, SIGINT, SIGHUP or SIGKILL; the working copies of killed runs go at the next start.
TEST(ExecutionAutoRun, ARunawayTableScriptDiesWithTheRun)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    ASSERT_TRUE(WriteAllBytes(f + "loop.txt", QStringLiteral("#タイトル：止まらない\n#logic=\"pl\"\n1 while 1;\n").toUtf8()));
    const QString processed =
        "<text_process><new_name suffix=\"~\"/><new_field name=\"p\" num=\"1\" delimiter2join=\"\" w_delimiter=\"no\">"
        "<in_field num=\"1\" name=\"name\"/><conversion_table><file num=\"1\" fname=\"" + exectest::Escape(f + "loop.txt") +
        "\" sheet=\"\" encoding=\"自動選択\"/></conversion_table></new_field></text_process>\r\n";
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        exectest::WriteJob(f, processed + exectest::ExecutionXml(f, true));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(f);
        run.start(QStringLiteral(ZWT_BUILD_DIR "/zwt"), {"/auto", "job.ksx", "/s:st.txt"});
        ASSERT_TRUE(run.waitForStarted());
        qint64 perl = 0;
        QElapsedTimer clock;
        clock.start();
        while (!perl && clock.elapsed() < 30000 && run.state() == QProcess::Running) {
            QThread::msleep(50);
            perl = ChildNamed(run.processId(), "perl");
        }
        ASSERT_NE(perl, 0) << "the script never started: " << run.readAllStandardError().toStdString();
        ::kill(pid_t(run.processId()), sig);
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_NE(run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1, 100);
        clock.restart();
        while (!IsGone(perl) && clock.elapsed() < 5000)
            QThread::msleep(20);
        EXPECT_TRUE(IsGone(perl)) << "perl " << perl << " still runs";
        if (!IsGone(perl))
            ::kill(pid_t(perl), SIGKILL);
    }
    // The killed runs' private working folders are removed by the next start; a run that ends
    // removes its own.
    const QStringList pattern = {"zwt_work.*"};
    EXPECT_FALSE(QDir(f + "usr").entryList(pattern, QDir::Dirs).isEmpty());
    EXPECT_EQ(RunZwt(f, {"/auto"}).exitCode, 101);
    EXPECT_EQ(QDir(f + "usr").entryList(pattern, QDir::Dirs), QStringList());
    // The last killed run left its output lock: its process is gone, so the next run takes it over.
    EXPECT_TRUE(QFile::exists(f + "out.txt.lock"));
    ASSERT_TRUE(WriteAllBytes(f + "loop.txt", QStringLiteral("#タイトル：止まる\n#logic=\"pl\"\ns/r/R/;\n").toUtf8()));
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx"}).exitCode, 100);
    EXPECT_FALSE(QFile::exists(f + "out.txt.lock"));
    EXPECT_EQ(QDir(f + "usr").entryList(pattern, QDir::Dirs), QStringList());
}

// A second run on the outputs another run is writing fails at once, naming that run's process,
// and leaves the outputs alone.
TEST(ExecutionAutoRun, ASecondRunOnTheSameOutputsFailsAtOnce)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "the first run's"));
    QLockFile first(f + "out.txt.lock"); // held by this process, as a running first run holds it
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(f + "st.txt"), CStringTable::Load(1006)
                                           .replace("XXXX", f + "out.txt")
                                           .replace("YYYY", QString::number(QCoreApplication::applicationPid())) +
                                           "\r\n");
    EXPECT_EQ(ReadAllBytes(f + "out.txt"), QByteArray("the first run's"));
    first.unlock();
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 100);
}

// A run locks every file it will write. A second run with another tagged text that would write
// the first run's table, check sheet or intermediate file fails at once, naming the first run's
// process, and leaves every file as it was, without a lock of its own left behind.
TEST(ExecutionAutoRun, ASecondRunThatWouldWriteAnyOfTheFirstRunsFilesFailsAtOnce)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    QString execution = exectest::ExecutionXml(f, true);
    execution.insert(execution.indexOf("</execution>"), "<intermediate process=\"record_selection\" output=\"yes\" fname=\"" +
                                                             exectest::Escape(f + "selected.tsv") + "\" encoding=\"Unicode\"/>");
    exectest::WriteJob(f, execution);
    ASSERT_EQ(RunZwt(f, {"/auto", "job.ksx", "/o:" + f + "first.txt", "/t:" + f + "t.csv"}).exitCode, 100);
    const QString checkSheet = home.FilePath("usr/log/出力データチェックシート.txt");
    for (const QString& held : {f + "t.csv", checkSheet, f + "selected.tsv"}) {
        SCOPED_TRACE(held.toStdString());
        ASSERT_TRUE(QFile::exists(held));
        QLockFile first(held + ".lock"); // held by this process, as the running first run holds it
        ASSERT_TRUE(first.tryLock(0));
        auto files = [&] {
            QMap<QString, QByteArray> all;
            QDirIterator it(f, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!it.fileName().startsWith("monthlog") && it.fileName() != "st.txt")
                    all.insert(path, ReadAllBytes(path));
            }
            return all;
        };
        const QMap<QString, QByteArray> before = files();
        EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/o:" + f + "second.txt", "/t:" + f + "t.csv", "/s:st.txt"}).exitCode, 101);
        EXPECT_EQ(Utf16Text(f + "st.txt"),
                  CStringTable::Load(1006).replace("XXXX", held).replace("YYYY", QString::number(QCoreApplication::applicationPid())) +
                      "\r\n");
        EXPECT_TRUE(files() == before);
    }
}
