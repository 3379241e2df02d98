// The signals that end the program from outside, in a forked copy of this test that holds an
// instance's files and a running child process, as a window does after a conversion table ran.
#include "platform/ChildProcessGroup.h"
#include "platform/InstanceRegistry.h"
#include "platform/OwnFiles.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
enum class First { kRegistry, kChildGroup };

// Forks the copy: it publishes an instance in `folder`, starts a child process that would run for
// a minute, registers both for the signals in the given order (with `ignored` ignored before, as
// under nohup), sends the child's pid through a pipe and waits for signals. The copy's pid, and
// the child's through *child; 0 when the copy did not get that far.
pid_t StartCopy(const QString& folder, First first, int ignored, pid_t* child)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return 0;
    const pid_t copy = ::fork();
    if (copy == 0) {
        ::close(pipeFds[0]);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) // as from a terminal, whatever this test's starter ignores
            std::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
        CInstanceRegistry registry(folder);
        if (registry.Listen() != 0 || registry.PublishTitle(QStringLiteral("ZWT - /a.ksx")) != 0)
            ::_exit(2);
        if (first == First::kRegistry)
            registry.RemoveFilesAtSignal();
        const pid_t self = ::getpid();
        const pid_t sleeper = ::fork();
        if (sleeper == 0) {
            CChildProcessGroup::PrepareChild(self);
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        CChildProcessGroup::Add(sleeper);
        if (first == First::kChildGroup)
            registry.RemoveFilesAtSignal();
        if (::write(pipeFds[1], &sleeper, sizeof sleeper) != sizeof sleeper)
            ::_exit(3);
        for (;;)
            ::pause();
    }
    ::close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    const bool told = copy > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(pipeFds[0], child, sizeof *child) == sizeof *child;
    ::close(pipeFds[0]);
    if (!told && copy > 0) {
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
    }
    return told ? copy : 0;
}

// The copy's wait status once it ended within `ms`; -1 when it still runs.
int WaitFor(pid_t copy, int ms)
{
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(copy, &status, WNOHANG) == 0) {
        if (clock.elapsed() > ms)
            return -1;
        QThread::msleep(10);
    }
    return status;
}

// The copy's wait status after `signal`; -1, and the copy killed, when it still runs after 5 s.
int StatusAfter(pid_t copy, int signal)
{
    ::kill(copy, signal);
    const int status = WaitFor(copy, 5000);
    if (status == -1) {
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
    }
    return status;
}

// Whether `signal` waits in the process's shared queue, as /proc tells it.
bool IsPending(pid_t pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Gone, or a zombie nobody has reaped yet.
bool IsGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

bool WriteGo(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Gone within 5 s; killed when not.
bool BecomesGone(pid_t pid)
{
    QElapsedTimer clock;
    clock.start();
    while (!IsGone(pid) && clock.elapsed() < 5000)
        QThread::msleep(10);
    const bool gone = IsGone(pid);
    if (!gone)
        ::kill(pid, SIGKILL);
    return gone;
}
} // namespace

// Whichever registered first, the signal removes the instance's files, ends the child and then
// ends the program by that signal, as its parent's wait status shows, within a few seconds.
TEST(TerminationSignals, AnySignalEndsTheProgramAfterEveryCleanupWhateverTheOrder)
{
    const struct {
        int signal;
        First first;
    } cases[] = {
        {SIGTERM, First::kRegistry}, {SIGTERM, First::kChildGroup}, {SIGINT, First::kRegistry}, {SIGHUP, First::kChildGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.first == First::kRegistry ? ", registry first" : ", child group first"));
        QTemporaryDir folder;
        pid_t child = 0;
        const pid_t copy = StartCopy(folder.path(), c.first, 0, &child);
        ASSERT_GT(copy, 0);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System).size(), 3); // socket, title and lock
        const int status = StatusAfter(copy, c.signal);
        ASSERT_NE(status, -1) << "still running 5 s after the signal";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System), QStringList());
        EXPECT_TRUE(BecomesGone(child)) << "the child " << child << " still runs";
    }
}

// Started under nohup, the program keeps ignoring SIGHUP; SIGTERM still ends it.
TEST(TerminationSignals, ASignalIgnoredBeforeStaysIgnored)
{
    QTemporaryDir folder;
    pid_t child = 0;
    const pid_t copy = StartCopy(folder.path(), First::kRegistry, SIGHUP, &child);
    ASSERT_GT(copy, 0);
    ::kill(copy, SIGHUP);
    EXPECT_EQ(WaitFor(copy, 300), -1);
    const int status = StatusAfter(copy, SIGTERM);
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_TRUE(BecomesGone(child));
}

// A folder made within a holdback and added to the cleanup only after a SIGTERM came (waiting in
// the making thread, or taken at once by another thread) is removed by it all the same; the
// program still ends by the signal.
TEST(TerminationSignals, ASignalWhileAFolderIsMadeFindsItKnown)
{
    for (const bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "signal taken by another thread" : "signal sent to the making thread");
        QTemporaryDir folder, control;
        const QByteArray made = QFile::encodeName(folder.path() + "/made");
        const QString go = control.filePath("go");
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t copy = ::fork();
        if (copy == 0) {
            ::close(pipeFds[0]);
            for (int s : {SIGTERM, SIGINT, SIGHUP})
                std::signal(s, SIG_DFL);
            auto make = [&] {
                const CTerminationSignals::Holdback holdback;
                if (::mkdir(made.constData(), 0700) != 0)
                    ::_exit(2);
                ::close(::open((made + "/work").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
                if (::write(pipeFds[1], "m", 1) != 1)
                    ::_exit(3);
                while (!QFile::exists(go))
                    QThread::msleep(5);
                COwnFiles::AddPrivateFolder(QFile::decodeName(made));
            };
            if (otherThread)
                std::thread(make).detach();
            else
                make();
            for (;;)
                ::pause();
        }
        ::close(pipeFds[1]);
        ASSERT_GT(copy, 0);
        pollfd ready{pipeFds[0], POLLIN, 0};
        char told = 0;
        const bool isMade = ::poll(&ready, 1, 10000) == 1 && ::read(pipeFds[0], &told, 1) == 1;
        ::close(pipeFds[0]);
        if (!isMade)
            ::kill(copy, SIGKILL);
        ASSERT_TRUE(isMade);
        ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(made)));
        ::kill(copy, SIGTERM);
        // Held back in the making thread it waits; otherwise the main thread has taken it.
        QElapsedTimer clock;
        clock.start();
        while (IsPending(copy, SIGTERM) != !otherThread && clock.elapsed() < 10000)
            QThread::msleep(5);
        EXPECT_EQ(IsPending(copy, SIGTERM), !otherThread);
        ASSERT_TRUE(WriteGo(go));
        const int status = WaitFor(copy, 10000);
        if (status == -1) {
            ::kill(copy, SIGKILL);
            ::waitpid(copy, nullptr, 0);
        }
        ASSERT_NE(status, -1) << "still running 10 s after the signal";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
        EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(made)));
    }
}

namespace {
int g_cleanupFd = -1;
void TellCleanup(int) { (void)!::write(g_cleanupFd, "c", 1); }
} // namespace

// Held, the signals wait while the holding thread works, longer than it may wait on anything else,
// and the program goes on as if none had come; released, the one that came first ends the program
// by that signal after every cleanup, as it would have at once. A holding thread that waits on
// something that does not come (here a pipe nobody writes; a stalled mount alike) keeps no signal
// waiting for long: the first ends the program by that signal within about a second, after every
// cleanup.
TEST(TerminationSignals, AHeldSignalWaitsWhileTheHolderWorksAndNoLonger)
{
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works ? "the holder works" : "the holder waits on a pipe nobody writes");
        int toCopy[2], fromCopy[2];
        ASSERT_EQ(::pipe(toCopy), 0);
        ASSERT_EQ(::pipe(fromCopy), 0);
        const pid_t copy = ::fork();
        if (copy == 0) {
            for (int s : {SIGTERM, SIGINT, SIGHUP})
                std::signal(s, SIG_DFL);
            g_cleanupFd = fromCopy[1];
            CTerminationSignals::Hold();
            CTerminationSignals::Add(TellCleanup);
            if (::write(fromCopy[1], "r", 1) != 1)
                ::_exit(2);
            pollfd go{toCopy[0], POLLIN, 0};
            while (::poll(&go, 1, works ? 0 : -1) == 0) {
            }
            // The signals came before the byte: their handler has run by now.
            if (::write(fromCopy[1], "a", 1) != 1)
                ::_exit(3);
            CTerminationSignals::Release();
            ::_exit(4);
        }
        ASSERT_GT(copy, 0);
        ::close(toCopy[0]);
        ::close(fromCopy[1]);
        auto next = [&] {
            pollfd ready{fromCopy[0], POLLIN, 0};
            char c = 0;
            return ::poll(&ready, 1, 10000) == 1 && ::read(fromCopy[0], &c, 1) == 1 ? c : char(0);
        };
        EXPECT_EQ(next(), 'r');
        QElapsedTimer clock;
        clock.start();
        ::kill(copy, SIGTERM);
        if (works) {
            ::kill(copy, SIGINT);
            QThread::msleep(400); // longer than a holder may wait on something else
            EXPECT_EQ(::write(toCopy[1], "g", 1), 1);
            EXPECT_EQ(next(), 'a'); // held: still running
        }
        EXPECT_EQ(next(), 'c'); // the cleanup ran
        const int status = WaitFor(copy, 10000);
        if (status == -1) {
            ::kill(copy, SIGKILL);
            ::waitpid(copy, nullptr, 0);
        }
        // Both waited; which of them the system handed over first is its own choice.
        EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || (works && WTERMSIG(status) == SIGINT)))
            << "wait status " << status;
        if (!works) {
            EXPECT_LT(clock.elapsed(), 3000) << "about a second, with room for a busy machine";
        }
        ::close(toCopy[1]);
        ::close(fromCopy[0]);
    }
}
