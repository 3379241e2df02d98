#include "core/HeadlessServices.h"
#include "core/K7CommandProc.h"
#include "core/ProgressWindow.h"
#include "core/PTK7DialogService.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "platform/LockFile.h"
#include "platform/PtkAutomationClient.h"
#include "platform/RuntimeFolder.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExampleJob.h"
#include "tests/model/ModelTestApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QList>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Answers in turn; a step may act first (a person closing PT-K7 by hand, for example).
class CScriptedDialog : public CPTK7DialogService {
public:
    struct Step {
        int answer;
        std::function<void()> before;
    };
    explicit CScriptedDialog(QList<Step> steps, bool canAsk = true) : m_steps(std::move(steps)), m_canAsk(canAsk) {}
    int AskOpenDocuments(qint64, int) override
    {
        ++*m_asked;
        if (m_steps.isEmpty())
            return kCancel;
        Step s = m_steps.takeFirst();
        if (s.before)
            s.before();
        return s.answer;
    }
    bool CanAsk() const override { return m_canAsk; }
    std::shared_ptr<int> m_asked = std::make_shared<int>(0);

private:
    QList<Step> m_steps;
    bool m_canAsk;
};

using Steps = QList<CScriptedDialog::Step>;

// A PT-K7 program in `home` that notes its process in the file "starts", runs the shell text
// `before`, then becomes the real ptk7.
QString StandIn(const CPtkTestHome& home, const QByteArray& before)
{
    const QString path = home.FilePath("stand-in-ptk7");
    WriteAllBytes(path, "#!/bin/sh\necho $$ >> '" + QFile::encodeName(home.FilePath("starts")) + "'\n" + before +
                            "\nexec '" ZWT_BUILD_DIR "/ptk7' \"$@\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList Starts(const CPtkTestHome& home)
{
    return QString::fromLatin1(ReadAllBytes(home.FilePath("starts"))).split(u'\n', Qt::SkipEmptyParts);
}

// Gone, or a zombie nobody has reaped yet.
bool IsGone(const QString& pid)
{
    const QByteArray stat = ReadAllBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// Installs scripted answers for one test and counts how often the question came.
class DialogScope {
public:
    explicit DialogScope(QList<CScriptedDialog::Step> steps, bool canAsk = true)
    {
        auto d = std::make_unique<CScriptedDialog>(std::move(steps), canAsk);
        m_asked = d->m_asked;
        m_old = CPTK7DialogService::Install(std::move(d));
    }
    ~DialogScope() { CPTK7DialogService::Install(std::move(m_old)); }
    int Asked() const { return *m_asked; }

private:
    std::unique_ptr<CPTK7DialogService> m_old;
    std::shared_ptr<int> m_asked;
};

// An automatic run on the test home whose boxes are recorded quietly and whose status file lies
// there; returns the recording services (owned by the application).
const CHeadlessServices* StartQuietAutoRun(CZWTApp& app, const CPtkTestHome& home)
{
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    const CHeadlessServices* shown = services.get();
    app.SetServices(std::move(services));
    app.SetAutoMode(true);
    app.m_strStatusFile = home.FilePath("status.txt");
    return shown;
}
} // namespace

TEST(K7CommandProc, StartsAnInstanceWhenNoneRunsAndLetsItEnd)
{
    CPtkTestHome home;
    DialogScope dialog(Steps{});
    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 0);
    EXPECT_FALSE(proc.m_bCancel);
    EXPECT_EQ(dialog.Asked(), 0);
    // A started instance ends once its client has let go of it.
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

// An instance started here that has ended is collected at the next look, not left a zombie of
// the process that started it until its next PT-K7 step.
TEST(K7CommandProc, AnInstanceStartedHereThatEndsIsCollectedAtTheNextLook)
{
    CPtkTestHome home;
    ScopedEnv env;
    env.Set("ZWT_PTK7", QFile::encodeName(StandIn(home, "")));
    DialogScope dialog(Steps{});
    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 0);
    ASSERT_TRUE(CPtkTestHome::WaitGone());
    const QStringList starts = Starts(home);
    ASSERT_EQ(starts.size(), 1);
    QDeadlineTimer deadline(10000);
    while (!IsGone(starts[0]) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(IsGone(starts[0]));
    CK7CommandProc::CollectEnded();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + starts[0]));
}

TEST(K7CommandProc, ListsSectionsInDocumentOrderAndEndsTheApplication)
{
    CPtkTestHome home;
    const QString doc = home.MakeDocument("文書 一.ptk", {"本文", "Sec B", "末尾"});
    CK7CommandProc proc(doc);
    EXPECT_EQ(proc.GetSectionList(), 0);
    EXPECT_EQ(proc.m_aSectionNames, QStringList({"本文", "Sec B", "末尾"}));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

TEST(K7CommandProc, DocumentsItCannotOpenFailAndEndTheApplication)
{
    CPtkTestHome home;
    WriteAllBytes(home.FilePath("garbage.ptk"), "not a document\n");
    const QString empty = home.MakeDocument("empty.ptk", {});
    for (const QString& path : {home.FilePath("missing.ptk"), home.FilePath("garbage.ptk"), empty}) {
        CK7CommandProc proc(path);
        EXPECT_EQ(proc.GetSectionList(), 1) << path.toStdString();
        EXPECT_TRUE(proc.m_aSectionNames.isEmpty());
        EXPECT_TRUE(CPtkTestHome::WaitGone()) << path.toStdString();
    }
}

// A PT-K7 the user started without documents serves the section list and is left as it was:
// running, with no document, whether the list was read or the document could not be opened.
TEST(K7CommandProc, ReadingSectionsThroughTheUsersInstanceLeavesItRunningAsFound)
{
    CPtkTestHome home;
    DialogScope dialog(Steps{});
    ASSERT_TRUE(home.StartHolder({}));
    const QString doc = home.MakeDocument("見本.ptk", {"本文", "脚注"});
    const QString garbage = home.FilePath("garbage.ptk");
    WriteAllBytes(garbage, "not a document\n");
    for (const QString& path : {doc, garbage, doc}) {
        SCOPED_TRACE(path.toStdString());
        CK7CommandProc proc(path);
        EXPECT_EQ(proc.GetSectionList(), path == doc ? 0 : 1);
        EXPECT_EQ(proc.m_aSectionNames, path == doc ? QStringList({"本文", "脚注"}) : QStringList());
        QThread::msleep(200); // an instance told to quit would be gone by now
        CPtkAutomationClient user;
        ASSERT_TRUE(user.Connect(1000));
        EXPECT_EQ(user.ServerProcessId(), home.HolderPid());
        user.Disconnect();
        EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 0);
    }
    EXPECT_EQ(dialog.Asked(), 0);
}

TEST(K7CommandProc, EmptyPathSucceedsWithoutTheApplication)
{
    CPtkTestHome home;
    qputenv("ZWT_PTK7", "/nonexistent/ptk7");
    CK7CommandProc proc;
    EXPECT_EQ(proc.GetSectionList(), 0);
    qunsetenv("ZWT_PTK7");
}

TEST(K7CommandProc, FailsWhenTheApplicationIsNotInstalled)
{
    CPtkTestHome home;
    for (const QByteArray& program : {QByteArray("/nonexistent/ptk7"), QByteArray("/etc/hostname")}) {
        qputenv("ZWT_PTK7", program);
        EXPECT_EQ(CK7CommandProc().CheckOpenDocuments(), 1);
        EXPECT_EQ(CK7CommandProc(home.FilePath("x.ptk")).GetSectionList(), 1);
        EXPECT_EQ(CK7CommandProc().QuitApplication(), 0); // nothing runs, so nothing is to be ended
    }
    qunsetenv("ZWT_PTK7");
}

// QuitApplication ends an instance this program started, and only that: it starts none to end
// it, and one the user started stays running, with documents open or without, asked or not.
TEST(K7CommandProc, QuitEndsOnlyAnInstanceThisProgramStarted)
{
    CPtkTestHome home;
    DialogScope dialog(Steps{});
    // Nothing runs: nothing is started (the program would note its start).
    const QString noted = home.FilePath("started.txt");
    const QString program = home.FilePath("noting-ptk7");
    ASSERT_TRUE(WriteAllBytes(program, "#!/bin/sh\necho started > " + QFile::encodeName(noted) + "\n"));
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("ZWT_PTK7", QFile::encodeName(program));
    EXPECT_EQ(CK7CommandProc().QuitApplication(), 0);
    qunsetenv("ZWT_PTK7");
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(noted));

    // One this program started (to list a document's sections, say) is ended.
    CPtkAutomationClient started;
    ASSERT_EQ(CK7CommandProc::GetApplication(started), 0);
    EXPECT_EQ(CK7CommandProc().QuitApplication(), 0);
    started.Disconnect();
    EXPECT_TRUE(CPtkTestHome::WaitGone());

    // The user's, with a document and without one.
    for (const QStringList& documents : {QStringList{home.MakeDocument("開いた.ptk", {"S"})}, QStringList{}}) {
        SCOPED_TRACE(documents.size());
        ASSERT_TRUE(home.StartHolder(documents));
        for (const bool canAsk : {true, false}) {
            DialogScope asking(Steps{}, canAsk);
            EXPECT_EQ(CK7CommandProc().QuitApplication(), 1);
            QThread::msleep(200);
            EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), documents.size());
            EXPECT_EQ(asking.Asked(), 0);
        }
        CPtkTestHome::QuitRunning();
        ASSERT_TRUE(CPtkTestHome::WaitGone());
    }
}

TEST(K7CommandProc, OpenDocumentsAskHowToGoOn)
{
    CPtkTestHome home;
    const QString doc = home.MakeDocument("open.ptk", {"S"});
    ASSERT_TRUE(home.StartHolder({doc}));

    { // Cancel: nothing is ended, the caller stops.
        DialogScope dialog(Steps{{CPTK7DialogService::kCancel, {}}});
        CK7CommandProc proc(doc);
        EXPECT_EQ(proc.GetSectionList(), 0);
        EXPECT_TRUE(proc.m_bCancel);
        EXPECT_TRUE(proc.m_aSectionNames.isEmpty());
        EXPECT_EQ(dialog.Asked(), 1);
        EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1);
    }
    { // Retry while the documents are still open asks again.
        DialogScope dialog(Steps{{CPTK7DialogService::kRetry, {}}, {CPTK7DialogService::kCancel, {}}});
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 0);
        EXPECT_TRUE(proc.m_bCancel);
        EXPECT_EQ(dialog.Asked(), 2);
    }
    { // Nobody to ask: the operation fails and the documents stay open, even when told to quit.
        DialogScope dialog(Steps{{CPTK7DialogService::kNoAnswer, {}}}, false);
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 1);
        EXPECT_EQ(CK7CommandProc().QuitApplication(), 1);
        EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1);
    }
    { // End PT-K7: the instance quits without saving, and the operation goes on only once it has
      // let go of its name, so that what the step starts next never meets it on its way out.
        DialogScope dialog(Steps{{CPTK7DialogService::kEndApplication, {}}});
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 0);
        EXPECT_FALSE(proc.m_bCancel);
        EXPECT_FALSE(CPtkAutomationClient::InstanceLives());
        EXPECT_TRUE(CPtkTestHome::WaitGone());
    }
}

// The question is asked outside PT-K7's turn, so a question left open keeps no other run waiting;
// with the turn back, PT-K7 is looked at anew: an end chosen for an instance the person has closed
// meanwhile ends nothing, and the step goes on.
TEST(K7CommandProc, TheQuestionIsAskedOutsideTheTurnAndItsAnswerActsOnWhatIsThereAfter)
{
    CPtkTestHome home;
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("open.ptk", {"S"})}));
    QList<bool> heldAtQuestion;
    auto turnHeld = [&] { heldAtQuestion.append(CLockFile(CPtkAutomationClient::TurnLockPath()).IsHeld()); };
    DialogScope dialog(Steps{{CPTK7DialogService::kRetry, turnHeld},
                             {CPTK7DialogService::kEndApplication, [&] {
                                  turnHeld();
                                  CPtkTestHome::QuitRunning();
                                  CPtkTestHome::WaitGone();
                              }}});
    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 0);
    EXPECT_FALSE(proc.m_bCancel);
    EXPECT_EQ(dialog.Asked(), 2);
    EXPECT_EQ(heldAtQuestion, (QList<bool>{false, false}));
    EXPECT_TRUE(CLockFile(CPtkAutomationClient::TurnLockPath()).IsHeld()); // the step goes on in its turn
    // The PT-K7 the step started to look again ends once the step has let go of it.
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

TEST(K7CommandProc, RetryAfterThePersonClosedTheApplicationGoesOn)
{
    CPtkTestHome home;
    const QString doc = home.MakeDocument("open.ptk", {"一", "二"});
    ASSERT_TRUE(home.StartHolder({doc}));
    DialogScope dialog(Steps{{CPTK7DialogService::kRetry, [] {
                             CPtkTestHome::QuitRunning();
                             CPtkTestHome::WaitGone();
                         }}});
    CK7CommandProc proc(doc);
    EXPECT_EQ(proc.GetSectionList(), 0);
    EXPECT_EQ(dialog.Asked(), 1);
    EXPECT_EQ(proc.m_aSectionNames, QStringList({"一", "二"}));
}

// Nobody can answer: the run fails, and its status names the PT-K7 that holds documents open.
TEST(K7CommandProc, HeadlessQuestionFailsWithItsMessage)
{
    CPtkTestHome home;
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("open.ptk", {"S"}), home.MakeDocument("two.ptk", {"S"})}));
    CZWTApp app(home.Path());
    const CHeadlessServices* shown = StartQuietAutoRun(app, home);

    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 1); // the built-in headless service answers
    EXPECT_FALSE(proc.m_bCancel);
    EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 2);
    ASSERT_EQ(shown->ShownTexts().size(), 1);
    EXPECT_TRUE(shown->ShownTexts()[0].startsWith(u"PT-K7が別途動作中です。"));
    EXPECT_TRUE(shown->ShownTexts()[0].contains(QStringLiteral("プロセス %1（開いている文書 2 件）").arg(home.HolderPid())))
        << shown->ShownTexts()[0].toStdString();
    EXPECT_TRUE(ReadUtf16Text(app.m_strStatusFile).startsWith(shown->ShownTexts()[0]));
}

// While another process has PT-K7's turn, the check waits for it and asks nothing; a cancel in
// the progress window ends the wait as a cancel, and once the turn is free the check goes on.
TEST(K7CommandProc, WaitsForAnotherProcessesTurnUntilItEndsOrIsCancelled)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    CHeadlessServices* services = StartQuietApp(app);
    CTraceLog::Configure(home.FilePath("usr/log/wait%02d.log"), 1);
    DialogScope dialog(Steps{});
    // Another program holds the turn until its standard input closes.
    QProcess holder;
    holder.start("flock", {CPtkAutomationClient::TurnLockPath(), "sh", "-c", "echo held; exec cat"});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();

    services->CancelProgressAtPump(3);
    CK7CommandProc waiting;
    EXPECT_EQ(waiting.CheckOpenDocuments(), 0);
    EXPECT_TRUE(waiting.m_bCancel);
    EXPECT_EQ(services->ProgressCount(), 1);
    EXPECT_EQ(app.GetProgress(), nullptr); // the wait's own progress window is gone
    EXPECT_FALSE(CPtkTestHome::IsRunning());
    EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile()).contains(u"waiting for another program"));

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    services->CancelProgressAtPump(0);
    CK7CommandProc after;
    EXPECT_EQ(after.CheckOpenDocuments(), 0);
    EXPECT_FALSE(after.m_bCancel);
    EXPECT_EQ(dialog.Asked(), 0);
    CTraceLog::Configure(QString(), 1);
}

// Something that is no lock file where the turn's lock belongs stops the check, named.
TEST(K7CommandProc, AFolderInTheWayOfTheTurnIsNamed)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    CHeadlessServices* services = StartQuietApp(app);
    const QString turn = CPtkAutomationClient::TurnLockPath();
    ASSERT_TRUE(QDir().mkpath(turn));
    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 1);
    EXPECT_FALSE(CPtkTestHome::IsRunning());
    ASSERT_EQ(services->ShownTexts().size(), 1);
    EXPECT_EQ(services->ShownTexts()[0], CStringTable::Load(9708).replace("XXXX", turn).replace("YYYY", "フォルダ"));
    QDir().rmdir(turn);
}

// A PT-K7 that holds its name and does not answer (stopped with Ctrl+Z while the run starts) is
// waited for, with its process named in the log and the progress window; once it goes on it is
// asked about, as the user's PT-K7 with documents, and no second PT-K7 was started meanwhile. A
// キャンセル in the progress window ends the wait as a cancel, and the PT-K7 keeps its name.
TEST(K7CommandProc, APtkThatDoesNotAnswerIsWaitedForThenAsked)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    CHeadlessServices* services = StartQuietApp(app);
    CTraceLog::Configure(home.FilePath("usr/log/stopped%02d.log"), 1);
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("user.ptk", {"S"})}));
    const qint64 pid = home.HolderPid();
    struct GoOn {
        qint64 pid;
        ~GoOn() { ::kill(pid_t(pid), SIGCONT); }
    } goOn{pid};
    const QString waiting = QStringLiteral("PT-K7（プロセス %1）が応答しません。").arg(pid);

    { // The user cancels the wait.
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
        services->CancelProgressAtPump(3);
        DialogScope dialog(Steps{});
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 0);
        EXPECT_TRUE(proc.m_bCancel);
        EXPECT_EQ(dialog.Asked(), 0);
        services->CancelProgressAtPump(0);
        ::kill(pid_t(pid), SIGCONT);
        CPtkAutomationClient user;
        ASSERT_TRUE(user.Connect(5000));
        EXPECT_EQ(user.ServerProcessId(), pid);
    }
    { // It goes on while the run waits: the run asks about its documents.
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
        QString said;
        services->ActAtProgressPump([&](const CProgressWindow& window) {
            if (said.isEmpty() && window.SubText().startsWith(waiting)) {
                said = window.SubText();
                ::kill(pid_t(pid), SIGCONT);
            }
        });
        DialogScope dialog(Steps{{CPTK7DialogService::kCancel, {}}});
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 0);
        services->ActAtProgressPump({});
        EXPECT_FALSE(said.isEmpty()) << "the wait never said for which process it waits";
        EXPECT_TRUE(proc.m_bCancel);
        EXPECT_EQ(dialog.Asked(), 1);
    }
    EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1);
    CPtkAutomationClient user;
    ASSERT_TRUE(user.Connect(5000));
    EXPECT_EQ(user.ServerProcessId(), pid);
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    EXPECT_TRUE(log.contains(QStringLiteral("PT-K7: process %1 holds PT-K7 and does not answer; waiting for it").arg(pid)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"PT-K7: the wait for PT-K7 was cancelled"));
    EXPECT_TRUE(log.contains(QStringLiteral("PT-K7: process %1 answers").arg(pid)));
    CTraceLog::Configure(QString(), 1);
}

// Without XDG_RUNTIME_DIR (a run that a scheduler starts) and without a session folder, a folder
// at the fallback name that is not the account's own private one stops the run's layout step: the
// status and the log name it and what is wrong with it, and it is left as it is.
TEST(K7CommandProc, ARuntimeFolderThatCannotServeIsNamedInTheStatusAndTheLog)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    const CHeadlessServices* shown = StartQuietAutoRun(app, home);
    CTraceLog::Configure(home.FilePath("usr/log/runtime%02d.log"), 1);
    ScopedEnv env;
    env.Unset("XDG_RUNTIME_DIR");
    QTemporaryDir temp, sessions;
    env.Set("TMPDIR", QFile::encodeName(temp.path()));
    CRuntimeFolder::SetSessionRoot(sessions.path());
    struct Reset {
        ~Reset() { CRuntimeFolder::SetSessionRoot(QStringLiteral("/run/user")); }
    } reset;
    const passwd* account = ::getpwuid(::geteuid());
    const QString fallback = temp.path() + "/runtime-" + QString(account ? account->pw_name : "");
    ASSERT_TRUE(QDir().mkdir(fallback));
    // Another account's folder where the test may give it away; else one that everybody may use.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(root ? ::chown(QFile::encodeName(fallback), 65534, gid_t(-1)) : ::chmod(QFile::encodeName(fallback), 0777), 0);
    const QString fault = root ? QStringLiteral("ではなく、uid 65534") : QStringLiteral("権限 777");
    struct stat planted {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &planted), 0);

    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 1);
    EXPECT_EQ(CK7CommandProc().QuitApplication(), 0); // as after a failed step: told once
    EXPECT_EQ(shown->ShownTexts().size(), 1);
    const QString status = ReadUtf16Text(app.m_strStatusFile);
    EXPECT_TRUE(status.startsWith(CStringTable::Load(9709).section("XXXX", 0, 0))) << status.toStdString();
    EXPECT_TRUE(status.contains(fallback + "：")) << status.toStdString();
    EXPECT_TRUE(status.contains(fault)) << status.toStdString();
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    EXPECT_TRUE(log.contains(QStringLiteral("no runtime folder of this user for PT-K7's turn: %1：").arg(fallback)))
        << log.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, planted.st_uid);
    EXPECT_EQ(st.st_mode, planted.st_mode);
    CTraceLog::Configure(QString(), 1);
    if (root) // the test's own temporary folder must go
        ::chown(QFile::encodeName(fallback), 0, gid_t(-1));
}

// A PT-K7 that the step started is waited for as long as it lives and has not taken its name,
// however slowly it starts (longer here than the five seconds a run once gave it): the log and
// the progress window say for which process, no second PT-K7 is started meanwhile, and the step
// goes on once it answers. キャンセル ends the wait as a cancel and ends the PT-K7 started for it.
TEST(K7CommandProc, APtkStartedHereIsWaitedForAsLongAsItLivesWithoutItsName)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    CHeadlessServices* services = StartQuietApp(app);
    CTraceLog::Configure(home.FilePath("usr/log/slow%02d.log"), 1);
    DialogScope dialog(Steps{});
    const QString go = home.FilePath("go");
    ScopedEnv env;
    env.Set("ZWT_PTK7", QFile::encodeName(StandIn(home, "while [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.05; done")));
    const QString starting = QStringLiteral("PT-K7（プロセス %1）の起動を待っています...");
    {
        services->CancelProgressAtPump(3);
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 0);
        EXPECT_TRUE(proc.m_bCancel);
        services->CancelProgressAtPump(0);
        ASSERT_EQ(Starts(home).size(), 1);
        EXPECT_TRUE(CPtkTestHome::WaitUntil([&] { return IsGone(Starts(home)[0]); }));
    }
    QString said;
    QElapsedTimer since;
    services->ActAtProgressPump([&](const CProgressWindow& window) {
        if (said.isEmpty() && window.SubText().endsWith(u"の起動を待っています...")) {
            said = window.SubText();
            since.start();
        }
        if (!said.isEmpty() && since.elapsed() > 5000 && !QFile::exists(go))
            WriteAllBytes(go, "");
    });
    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 0);
    EXPECT_FALSE(proc.m_bCancel);
    services->ActAtProgressPump({});
    const QStringList starts = Starts(home);
    ASSERT_EQ(starts.size(), 2); // one for each wait
    EXPECT_EQ(said, starting.arg(starts[1]));
    EXPECT_EQ(dialog.Asked(), 0);
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    EXPECT_TRUE(log.contains(QStringLiteral("PT-K7: waiting for process %1, started for this step, to take PT-K7's name").arg(starts[1])))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PT-K7: process %1, started for this step, is ended").arg(starts[0])));
    EXPECT_TRUE(log.contains(QStringLiteral("PT-K7: process %1 answers").arg(starts[1])));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
    CTraceLog::Configure(QString(), 1);
}

// A PT-K7 that the step started and that ends before it can be reached fails the step with 9710,
// which says how it ended; nothing is started again.
TEST(K7CommandProc, APtkStartedHereThatEndsFirstIsNamedWithHowItEnded)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    const CHeadlessServices* shown = StartQuietAutoRun(app, home);
    ScopedEnv env;
    const struct {
        QByteArray before;
        QString how;
    } cases[] = {{"exit 7", QStringLiteral("終了コード 7")}, {"kill -KILL $$", QStringLiteral("シグナル 9（SIGKILL）")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        QFile::remove(home.FilePath("starts"));
        const QString program = StandIn(home, c.before);
        env.Set("ZWT_PTK7", QFile::encodeName(program));
        const qsizetype before = shown->ShownTexts().size();
        CK7CommandProc proc;
        EXPECT_EQ(proc.CheckOpenDocuments(), 1);
        EXPECT_FALSE(proc.m_bCancel);
        EXPECT_EQ(Starts(home).size(), 1);
        ASSERT_EQ(shown->ShownTexts().size(), before + 1);
        const QString text = CStringTable::Load(9710).replace("XXXX", program).replace("YYYY", c.how);
        EXPECT_EQ(shown->ShownTexts().last(), text);
        EXPECT_TRUE(ReadUtf16Text(app.m_strStatusFile).startsWith(text));
    }
}

// A PT-K7 that holds its name while its socket is gone (removed by hand, or by a cleaner of the
// temporary folder) cannot be reached: the step fails at once with 9711, which names its process,
// shown after the turn; nothing waits for it, and it is left running.
TEST(K7CommandProc, APtkWhoseSocketIsGoneIsRefusedAtOnceNamingItsProcess)
{
    CPtkTestHome home;
    CZWTApp app(home.Path());
    CHeadlessServices* services = StartQuietApp(app);
    DialogScope dialog(Steps{});
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("user.ptk", {"S"})}));
    const qint64 pid = home.HolderPid();
    struct End {
        qint64 pid;
        ~End() { ::kill(pid_t(pid), SIGTERM); }
    } end{pid};
    ASSERT_TRUE(QFile::remove(CPtkAutomationClient::SocketPath()));
    int pumps = 0;
    services->ActAtProgressPump([&](const CProgressWindow&) { ++pumps; });
    services->CancelProgressAtPump(1); // a wait, were there one, would end as a cancel
    bool turnHeld = true;
    services->ActAtBox([&] { turnHeld = CLockFile(CPtkAutomationClient::TurnLockPath()).IsHeld(); });
    CK7CommandProc proc;
    EXPECT_EQ(proc.CheckOpenDocuments(), 1);
    EXPECT_FALSE(proc.m_bCancel);
    EXPECT_EQ(pumps, 0);
    ASSERT_EQ(services->ShownTexts().size(), 1);
    EXPECT_EQ(services->ShownTexts()[0],
              CStringTable::Load(9711).replace("XXXX", QString::number(pid)).replace("YYYY", CPtkAutomationClient::SocketPath()));
    EXPECT_FALSE(turnHeld);
    EXPECT_EQ(CK7CommandProc().QuitApplication(), 1);
    EXPECT_EQ(dialog.Asked(), 0);
    EXPECT_EQ(::kill(pid_t(pid), 0), 0);
    services->ActAtProgressPump({});
    services->CancelProgressAtPump(0);
}

// A PT-K7 that a run started ends with that run, however the run ends (SIGKILL too), also while
// it is still on its way to its name: the next run never takes it for the user's, and starts its
// own. The stand-in becomes PT-K7 only when the test opens the fifo it waits at.
TEST(K7CommandProc, APtkARunStartedEndsWithThatRun)
{
    if (!QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CPtkTestHome home;
    const QString job = examplejob::WriteStyleSheet(home);
    ASSERT_FALSE(job.isEmpty());
    const QByteArray gate = QFile::encodeName(home.FilePath("gate"));
    ASSERT_EQ(::mkfifo(gate.constData(), 0600), 0);
    const QString program = home.FilePath("gated-ptk7");
    ASSERT_TRUE(WriteAllBytes(program, "#!/bin/sh\nif [ \"$1\" = /automation ]; then\n  echo $$ >> '" +
                                           QFile::encodeName(home.FilePath("starts")) + "'\n  read go < '" + gate +
                                           "'\nfi\nexec '" ZWT_BUILD_DIR "/ptk7' \"$@\"\n"));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ScopedEnv env;
    env.Set("ZWT_PTK7", QFile::encodeName(program));
    const QStringList args{"/auto", job, "/s:" + home.FilePath("status.txt")};
    auto startedBy = [&](QProcess& run, qsizetype before) {
        QDeadlineTimer deadline(60000);
        while (Starts(home).size() == before && run.state() != QProcess::NotRunning && !deadline.hasExpired())
            QThread::msleep(20);
        return Starts(home).size() == before + 1 ? Starts(home).last() : QString();
    };

    for (const int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        QProcess run;
        StartZwt(run, home.Path(), args);
        const QString ptk = startedBy(run, Starts(home).size());
        ASSERT_FALSE(ptk.isEmpty()) << run.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(run.processId()), sig), 0);
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), sig);
        EXPECT_TRUE(CPtkTestHome::WaitUntil([&] { return IsGone(ptk); })) << "PT-K7 " << ptk.toStdString() << " outlived its run";
        EXPECT_FALSE(CPtkAutomationClient::InstanceLives());
    }

    QProcess next;
    StartZwt(next, home.Path(), args);
    const QString own = startedBy(next, Starts(home).size());
    ASSERT_FALSE(own.isEmpty()) << next.readAllStandardError().toStdString();
    // Open only while the stand-in waits at the other end.
    int opened = -1;
    QDeadlineTimer deadline(30000);
    while ((opened = ::open(gate.constData(), O_WRONLY | O_NONBLOCK)) < 0 && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_GE(opened, 0);
    ::close(opened);
    ASSERT_TRUE(next.waitForFinished(120000));
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next.exitCode(), 100) << next.readAllStandardError().toStdString();
    EXPECT_EQ(Starts(home).size(), 3);
}
