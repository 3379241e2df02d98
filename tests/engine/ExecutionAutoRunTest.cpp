// Batch runs of the built executable in automatic mode, without a display.
#include "core/StringTable.h"
#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/LockFile.h"
#include "tests/engine/ExecutionFixture.h"

#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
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

// A run over several inputs that fails on one of them names that one, in the status and the log:
// a second input with its header only, a first input that lacks a column the job uses (named too).
TEST(ExecutionAutoRun, AnInputThatIsRefusedIsNamedInTheStatusWithTheMissingColumn)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    exectest::WriteJob(folder, exectest::ExecutionXml(folder, true));
    ASSERT_TRUE(WriteAllBytes(folder + "header.csv", "id,name\r\n"));
    ASSERT_TRUE(WriteAllBytes(folder + "renamed.csv", "id,title\r\n1,x\r\n"));
    const struct {
        QStringList inputs;
        QString status;
    } cases[] = {
        {{"a.csv", "header.csv"}, CStringTable::Load(235).replace("XXXX", folder + "header.csv")},
        {{"renamed.csv", "b.csv"}, CStringTable::Load(297).replace("XXXX", folder + "renamed.csv").replace("YYYY", "name")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs.join(' ').toStdString());
        QStringList args = {"/auto", "job.ksx", "/s:st.txt"};
        for (const QString& input : c.inputs)
            args << "/i:" + folder + input;
        const SRunResult run = RunZwt(folder, args);
        EXPECT_EQ(run.exitCode, 101) << run.err.toStdString();
        EXPECT_EQ(Utf16Text(folder + "st.txt"), c.status + "\r\n");
        EXPECT_TRUE(LogText(home).contains(QString(c.status).replace("\r\n", " "))) << LogText(home).toStdString();
        EXPECT_FALSE(QFile::exists(folder + "out.txt"));
    }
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
        // An output-table column that no input has (an input column renamed away) is named, not skipped.
        {QString(text).replace("</execution>", "<output_table output=\"yes\" fname=\"" + exectest::Escape(folder + "t.tsv") +
                                                    "\" format=\"tsv\" field_mod=\"yes\"><field name=\"●在庫\" "
                                                    "output=\"yes\" mod_name=\"在庫数\"/></output_table></execution>"),
         CStringTable::Load(1010).replace("XXXX", "●在庫").replace("YYYY", "出力用表形式テキスト（変更フィールド名：在庫数）")},
        // The sorted records' file on without a name: the row extraction's file is not written either.
        {QString(text).replace("</execution>", "<intermediate process=\"record_selection\" output=\"yes\" fname=\"" +
                                                    exectest::Escape(folder + "selected.tsv") +
                                                    "\"/><intermediate process=\"sort_file\" output=\"yes\" fname=\"\"/>"
                                                    "</execution>"),
         CStringTable::Load(1025).replace("XXXX", "ソート後")},
        // A name of blanks only is no name: no file of blanks in the program folder.
        {QString(text).replace("</execution>", "<intermediate process=\"record_selection\" output=\"yes\" fname=\" \"/></execution>"),
         CStringTable::Load(1025).replace("XXXX", "行抽出後")},
        {QString(text).replace("</execution>", "<output_table output=\"yes\" fname=\"  \"/></execution>"),
         CStringTable::Load(1021)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        exectest::WriteJob(folder, c.xml);
        EXPECT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
        EXPECT_EQ(Utf16Text(folder + "st.txt"), c.status + "\r\n");
        EXPECT_FALSE(QFile::exists(folder + "out.txt"));
        EXPECT_FALSE(QFile::exists(folder + "selected.tsv"));
        EXPECT_FALSE(QFile::exists(folder + "t.tsv"));
        EXPECT_EQ(QDir(home.Path()).entryList({" *"}, QDir::Files), QStringList());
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

// A job whose "pl形式" table never ends, and a run of it: once perl runs, the run holds its locks
// and stays in its column processing.
struct SRunawayRun {
    explicit SRunawayRun(const QString& folder) : f(folder)
    {
        exectest::WriteJob(f, exectest::RunawayProcessXml(f) + exectest::ExecutionXml(f, true));
    }
    // Starts `run` and waits for its perl; its pid, or 0 when it never started.
    qint64 Start(QProcess& run, const QStringList& extra = {}) const
    {
        StartZwt(run, f, QStringList{"/auto", "job.ksx", "/s:st.txt"} + extra);
        if (!run.waitForStarted())
            return 0;
        qint64 perl = 0;
        QElapsedTimer clock;
        clock.start();
        while (!perl && clock.elapsed() < 30000 && run.state() == QProcess::Running) {
            QThread::msleep(50);
            perl = ChildNamed(run.processId(), "perl");
        }
        return perl;
    }
    // The table ends at once from now on.
    void Tame() const { exectest::RunawayProcessXml(f, true); }
    QString f;
};
} // namespace

// A "pl形式" table whose script never ends is ended with the run, whether the run is ended by
// SIGTERM, SIGINT, SIGHUP or SIGKILL; the run ends by that signal at once, a status saying so
// (where a handler can write one) and the last run's output whole; the working copies of killed
// runs go at the next start.
TEST(ExecutionAutoRun, ARunawayTableScriptDiesWithTheRun)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    const SRunawayRun job(f);
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "the last run's output"));
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGKILL, nullptr}};
    for (const auto& c : cases) {
        const int sig = c.signal;
        SCOPED_TRACE(sig);
        QProcess run;
        const qint64 perl = job.Start(run);
        ASSERT_NE(perl, 0) << "the script never started: " << run.readAllStandardError().toStdString();
        ::kill(pid_t(run.processId()), sig);
        ASSERT_TRUE(run.waitForFinished(5000));
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(run.exitCode(), sig);
        if (c.name) {
            EXPECT_EQ(Utf16Text(f + "st.txt"), CStringTable::Load(1009).replace("XXXX", "job.ksx").replace("YYYY", c.name) + "\r\n");
            EXPECT_FALSE(QFile::exists(f + "out.txt.lock")) << "the handler removes the locks the run made";
            EXPECT_EQ(QDir(f + "usr").entryList({"zwt_work.*"}, QDir::Dirs), QStringList()) << "and the private folder";
            // The log names the signal once, stamped now, and has no failure of the table or a step.
            const QString log = LogText(home);
            const QString run = log.mid(log.lastIndexOf(QStringLiteral("★★★ ZWT 起動開始 ★★★")));
            const QString line = QStringLiteral("シグナル（%1）を受けて終了します").arg(QLatin1String(c.name));
            EXPECT_EQ(run.count(line), 1) << run.toStdString();
            EXPECT_FALSE(run.contains(QStringLiteral("[ERROR]"))) << run.toStdString();
            const qsizetype lineStart = run.lastIndexOf(QStringLiteral("\r\n"), run.indexOf(line)) + 2;
            const QDateTime stamp = QDateTime::fromString(run.mid(lineStart, 19), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 120) << run.mid(lineStart, 19).toStdString();
        }
        EXPECT_EQ(ReadAllBytes(f + "out.txt"), "the last run's output");
        QElapsedTimer clock;
        clock.start();
        while (!IsGone(perl) && clock.elapsed() < 5000)
            QThread::msleep(20);
        EXPECT_TRUE(IsGone(perl)) << "perl " << perl << " still runs";
        if (!IsGone(perl))
            ::kill(pid_t(perl), SIGKILL);
    }
    // The killed run's private working folder is removed by the next start; a run that ends
    // removes its own.
    const QStringList pattern = {"zwt_work.*"};
    EXPECT_FALSE(QDir(f + "usr").entryList(pattern, QDir::Dirs).isEmpty());
    EXPECT_EQ(RunZwt(f, {"/auto"}).exitCode, 101);
    EXPECT_EQ(QDir(f + "usr").entryList(pattern, QDir::Dirs), QStringList());
    // The last killed run left its lock file; the kernel's lock went with the run, so the next run
    // is not blocked, and keeps the file it did not make.
    const QByteArray left = ReadAllBytes(f + "out.txt.lock");
    EXPECT_FALSE(left.isEmpty());
    job.Tame();
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx"}).exitCode, 100);
    EXPECT_EQ(ReadAllBytes(f + "out.txt.lock"), left);
    EXPECT_EQ(QDir(f + "usr").entryList(pattern, QDir::Dirs), QStringList());
}

// A second run while a first run, in a process of its own, writes the same outputs fails at once,
// naming the first run's process as the system's lock table shows it, and leaves the outputs alone.
TEST(ExecutionAutoRun, ASecondRunWhileTheFirstRunsFailsAtOnceNamingIt)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    const SRunawayRun job(f);
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "an earlier run's"));
    QProcess first;
    const qint64 perl = job.Start(first);
    ASSERT_NE(perl, 0) << "the script never started: " << first.readAllStandardError().toStdString();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:second.txt"}).exitCode, 101);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(Utf16Text(f + "second.txt"), CStringTable::Load(1006)
                                               .replace("XXXX", f + "usr/work/行抽出後.tsv")
                                               .replace("YYYY", QString::number(first.processId())) +
                                               "\r\n");
    EXPECT_EQ(ReadAllBytes(f + "out.txt"), QByteArray("an earlier run's"));
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(10000);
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
    CLockFile first(f + "out.txt.lock"); // held by this process, as a running first run holds it
    ASSERT_EQ(first.TryLock(), CLockFile::kLocked);
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(f + "st.txt"), CStringTable::Load(1006)
                                           .replace("XXXX", f + "out.txt")
                                           .replace("YYYY", QString::number(QCoreApplication::applicationPid())) +
                                           "\r\n");
    EXPECT_EQ(ReadAllBytes(f + "out.txt"), QByteArray("the first run's"));
    first.Unlock();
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
        CLockFile first(held + ".lock"); // held by this process, as the running first run holds it
        ASSERT_EQ(first.TryLock(), CLockFile::kLocked);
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

// A file that has a lock's name is kept byte for byte and blocks no run: a lock a killed run left
// (naming a process that is gone, pid 1 reused, or a live process that holds no lock), a user's
// notes, an input named like the table's lock. Only a lock that is really held stops a run: an
// operator's own flock wrapper on the file ends the run at once, naming the output and the lock
// file, and once the wrapper is gone the next run succeeds.
TEST(ExecutionAutoRun, FilesAtALocksNameAreKeptAndOnlyAHeldLockStopsARun)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        QStringList args;
    } cases[] = {
        {"a killed run's lock", "out.txt.lock", "2147483646\nzwt\nhost\n", {}},
        {"a lock naming pid 1", "out.txt.lock", "1\nzwt\nvm\n", {}},
        {"a lock naming a live unrelated process", "out.txt.lock", self + "\nzwt\nhost\n", {}},
        {"a user's notes", "out.txt.lock", "notes\n", {}},
        {"an input named like the table's lock", "in.csv.lock", exectest::CsvBytes(1, 4),
         {"/i:" + f + "in.csv.lock", "/t:" + f + "in.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAllBytes(f + c.name, c.bytes));
        EXPECT_EQ(RunZwt(f, QStringList{"/auto", "job.ksx", "/s:st.txt"} + c.args).exitCode, 100);
        EXPECT_EQ(Utf16Text(f + "st.txt"), QString());
        EXPECT_EQ(ReadAllBytes(f + c.name), c.bytes);
        ASSERT_TRUE(QFile::remove(f + c.name));
    }
    EXPECT_TRUE(Utf16Text(f + "in.csv").contains("r1-4")); // the table of the input named like its lock

    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "an earlier run's"));
    ASSERT_TRUE(WriteAllBytes(f + "out.txt.lock", "notes\n"));
    QProcess wrapper;
    wrapper.start("sh", {"-c", "exec 9<\"$0\" && flock -n 9 && echo locked && exec sleep 60", f + "out.txt.lock"});
    wrapper.waitForReadyRead(10000);
    ASSERT_EQ(wrapper.readAllStandardOutput(), QByteArray("locked\n"));
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(f + "st.txt"),
              CStringTable::Load(1008).replace("XXXX", f + "out.txt").replace("YYYY", f + "out.txt.lock") + "\r\n");
    EXPECT_EQ(ReadAllBytes(f + "out.txt"), QByteArray("an earlier run's"));
    wrapper.kill();
    ASSERT_TRUE(wrapper.waitForFinished(10000));
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 100);
    EXPECT_EQ(ReadAllBytes(f + "out.txt.lock"), QByteArray("notes\n"));
}

// A lock is the file's, not its spelling's, and names the run that holds it: while run A writes a
// table through a link and holds the tagged text's lock that a killed run left (A took the file
// over without writing into it), a run of another installation that would write the link's target,
// or that tagged text, fails at once naming A's process, and writes nothing.
TEST(ExecutionAutoRun, ARunMeetsTheLockOfItsFileWhateverItsSpellingAndIsToldWhoHoldsIt)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome homeA;
    const QString f = homeA.Path();
    const SRunawayRun job(f);
    ASSERT_TRUE(QDir().mkpath(f + "shared"));
    ASSERT_TRUE(WriteAllBytes(f + "shared/real.tsv", "an earlier run's"));
    ASSERT_TRUE(QFile::link(f + "shared/real.tsv", f + "shared/link.tsv"));
    const QByteArray killedRuns = "2147483646\nzwt\nhost\n";
    ASSERT_TRUE(WriteAllBytes(f + "out.txt.lock", killedRuns));
    QProcess a;
    const qint64 perl = job.Start(a, {"/t:" + f + "shared/link.tsv"});
    ASSERT_NE(perl, 0) << "the script never started: " << a.readAllStandardError().toStdString();
    const QString heldByA = CStringTable::Load(1006).replace("YYYY", QString::number(a.processId()));

    CTestHome homeB;
    const QString g = homeB.Path();
    exectest::WriteJob(g, exectest::ExecutionXml(g, true));
    EXPECT_EQ(RunZwt(g, {"/auto", "job.ksx", "/t:" + f + "shared/real.tsv", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(g + "st.txt"), QString(heldByA).replace("XXXX", f + "shared/real.tsv") + "\r\n");
    exectest::WriteJob(g, exectest::ExecutionXml(f, true)); // the tagged text is A's
    EXPECT_EQ(RunZwt(g, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(g + "st.txt"), QString(heldByA).replace("XXXX", f + "out.txt") + "\r\n");
    EXPECT_EQ(ReadAllBytes(f + "shared/real.tsv"), "an earlier run's");
    EXPECT_FALSE(QFile::exists(f + "out.txt"));
    EXPECT_EQ(ReadAllBytes(f + "out.txt.lock"), killedRuns);
    ::kill(pid_t(a.processId()), SIGKILL);
    a.waitForFinished(10000);
}

// What stands at a lock's name and is no file (a link that leads nowhere) is named with the lock's
// path, and left as it is, so the operator knows what to remove; once it is gone the run goes on.
// An output whose name is as long as the system allows is locked under a shorter name.
TEST(ExecutionAutoRun, ALockNameIsFoundForEveryOutputAndWhatIsInItsWayIsNamed)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QFile::link(f + "nowhere/gone", f + "out.txt.lock"));
    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(Utf16Text(f + "st.txt"), CStringTable::Load(1011)
                                           .replace("XXXX", f + "out.txt")
                                           .replace("YYYY", "リンク先のないシンボリックリンク")
                                           .replace("ZZZZ", f + "out.txt.lock") +
                                           "\r\n");
    EXPECT_EQ(QFileInfo(f + "out.txt.lock").symLinkTarget(), f + "nowhere/gone");
    EXPECT_FALSE(QFile::exists(f + "out.txt"));
    ASSERT_TRUE(QFile::remove(f + "out.txt.lock"));

    const QString fits = f + QString(80, u'表') + "1.tsv";       // 245 bytes, and 250 with ".lock"
    const QString longest = f + QString(83, u'表') + "12.tsv";   // 255 bytes, the most a name may have
    for (const QString& table : {fits, longest}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/t:" + table, "/s:st.txt"}).exitCode, 100);
        EXPECT_EQ(Utf16Text(f + "st.txt"), QString());
        EXPECT_TRUE(Utf16Text(table).contains("r1-3"));
    }
    EXPECT_EQ(QDir(f).entryList({"*.lock"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
}
