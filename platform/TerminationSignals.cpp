#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSlots = 16;
std::atomic<CTerminationSignals::Cleanup> g_cleanups[kSlots];
std::atomic<pid_t> g_owner{0}; // the process whose cleanups the slots hold
std::atomic<bool> g_ending{false};
std::atomic<int> g_holding{0}; // spans of Holdback under way
std::atomic<bool> g_held{false}; // between Hold and Release
std::atomic<int> g_waiting{0};   // the first signal that came while held
std::mutex g_mutex;
// How long the cleanups wait for spans under way, and a span for the program's end.
constexpr int kHoldbackWaitMs = 5000;
// A held signal waits while the holding thread works: it ends the program once that thread has
// not run for this long, or this long after the signal came at the latest.
constexpr long long kIdleLimitNs = 300'000'000;
constexpr long long kHeldAtMostNs = 1'000'000'000;
constexpr long kLookEveryNs = 10'000'000;

// The holding thread, as the helper thread watches it, and its signal mask before the hold.
std::atomic<pid_t> g_holder{0};
clockid_t g_holderClock{};
std::atomic<bool> g_holderClockKnown{false};
sigset_t g_holderMask;
std::atomic<pid_t> g_helperOwner{0}; // the process whose helper thread runs
sem_t g_wake;                        // posted by the handler when a held signal came

void Pause()
{
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
}

pid_t ThreadId() { return pid_t(::syscall(SYS_gettid)); }

long long Now(clockid_t clock)
{
    timespec now{};
    if (::clock_gettime(clock, &now) != 0)
        return -1;
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Runs every cleanup once, in whichever thread, then ends the program by `signal`.
void EndProgram(int signal)
{
    if (::getpid() == g_owner.load()) {
        // A signal that reaches another thread meanwhile leaves the ending to the first one.
        if (g_ending.exchange(true))
            return;
        // A thread that is making a file holds the signals back: what it makes is known by then.
        for (int waited = 0; g_holding.load() > 0 && waited < kHoldbackWaitMs; ++waited)
            Pause();
        for (auto& slot : g_cleanups) {
            if (const CTerminationSignals::Cleanup cleanup = slot.load())
                cleanup(signal);
        }
    }
    // A handler blocks the signal while it runs: with the default action back and the signal
    // let through, raising it ends the program here.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // not reached
}

void EndBySignal(int signal)
{
    if (::getpid() == g_owner.load() && g_held.load()) {
        int none = 0;
        g_waiting.compare_exchange_strong(none, signal);
        ::sem_post(&g_wake); // the helper thread watches how the holding thread fares
        if (g_held.load())
            return;
        // Released meanwhile: whoever takes the waiting signal acts on it.
        if (g_waiting.exchange(0) == 0)
            return;
    }
    EndProgram(signal);
}

// Whether the thread `tid` of this process is running or ready to run, as /proc tells ("R").
bool IsRunnable(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    text[n] = 0;
    // "tid (name) S ...": the name may hold anything, the state follows its last ")".
    const char* close = nullptr;
    for (const char* c = text; *c; ++c) {
        if (*c == ')')
            close = c;
    }
    return close && close[1] == ' ' && close[2] == 'R';
}

// While a held signal waits: ends the program once the holding thread has been idle (neither
// running nor ready to run, and using no processor time) for kIdleLimitNs, or kHeldAtMostNs after
// the signal came; returns once the hold was released (Release then raises the signal).
void WatchTheHolder()
{
    const long long came = Now(CLOCK_MONOTONIC);
    long long busyAt = came;
    auto used = [] { return g_holderClockKnown.load() ? Now(g_holderClock) : -1; };
    long long cpu = used();
    while (g_held.load() && g_waiting.load() != 0) {
        const long long now = Now(CLOCK_MONOTONIC);
        const long long spent = used();
        if (spent != cpu || IsRunnable(g_holder.load()))
            busyAt = now;
        cpu = spent;
        if (now - busyAt >= kIdleLimitNs || now - came >= kHeldAtMostNs) {
            if (const int signal = g_waiting.exchange(0))
                EndProgram(signal);
            return;
        }
        const timespec pause{0, kLookEveryNs};
        ::nanosleep(&pause, nullptr);
    }
}

void* HelpWhileHeld(void*)
{
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : kSignals)
        sigaddset(&mask, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &mask, nullptr); // this thread takes what the holder blocks
    for (;;) {
        if (::sem_wait(&g_wake) != 0)
            continue; // a handler ran here
        if (g_held.load() && g_waiting.load() != 0)
            WatchTheHolder();
    }
    return nullptr;
}

// Under g_mutex. Once per process, as the handlers.
void StartHelper()
{
    const pid_t self = ::getpid();
    if (g_helperOwner.load() == self)
        return;
    ::sem_init(&g_wake, 0, 0);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    ::pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t helper;
    if (::pthread_create(&helper, &attributes, HelpWhileHeld, nullptr) == 0)
        g_helperOwner.store(self);
    ::pthread_attr_destroy(&attributes);
}

// Under g_mutex. Once per process: a forked child's slots hold its parent's cleanups, which
// are not its own to run.
void Install()
{
    const pid_t self = ::getpid();
    if (g_owner.load() == self)
        return;
    for (auto& slot : g_cleanups)
        slot.store(nullptr);
    g_owner.store(self);
    g_holding.store(0); // a forked child has none of its parent's other threads' spans
    g_held.store(false);
    g_waiting.store(0);
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal); // one ending at a time in each thread
    for (int signal : kSignals) {
        struct sigaction old {};
        ::sigaction(signal, nullptr, &old);
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}
} // namespace

int CTerminationSignals::Add(Cleanup cleanup)
{
    std::lock_guard lock(g_mutex);
    Install();
    for (auto& slot : g_cleanups) {
        if (slot.load() == cleanup)
            return 0;
    }
    for (auto& slot : g_cleanups) {
        if (!slot.load()) {
            slot.store(cleanup);
            return 0;
        }
    }
    return 1;
}

void CTerminationSignals::Remove(Cleanup cleanup)
{
    std::lock_guard lock(g_mutex);
    for (auto& slot : g_cleanups) {
        if (slot.load() == cleanup)
            slot.store(nullptr);
    }
}

void CTerminationSignals::Hold()
{
    std::lock_guard lock(g_mutex);
    Install();
    StartHelper();
    if (g_held.load())
        return;
    // The holding thread blocks the signals, so the helper takes them whatever this thread waits in.
    g_holder.store(ThreadId());
    g_holderClockKnown.store(::pthread_getcpuclockid(::pthread_self(), &g_holderClock) == 0);
    g_held.store(true);
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : kSignals)
        sigaddset(&mask, signal);
    ::pthread_sigmask(SIG_BLOCK, &mask, &g_holderMask);
}

void CTerminationSignals::Release()
{
    if (!g_held.exchange(false))
        return;
    if (g_holder.load() == ThreadId())
        ::pthread_sigmask(SIG_SETMASK, &g_holderMask, nullptr);
    if (const int signal = g_waiting.exchange(0))
        ::raise(signal);
}

CTerminationSignals::Holdback::Holdback()
{
    {
        std::lock_guard lock(g_mutex);
        Install();
    }
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : kSignals)
        sigaddset(&mask, signal);
    ::pthread_sigmask(SIG_BLOCK, &mask, &m_old);
    // Seen from the handler: either it sees this span and waits, or the span sees the ending.
    for (int waited = 0;; ++waited) {
        g_holding.fetch_add(1);
        if (!g_ending.load() || waited >= kHoldbackWaitMs)
            break;
        g_holding.fetch_sub(1);
        Pause();
    }
}

CTerminationSignals::Holdback::~Holdback()
{
    g_holding.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr); // a signal that waited comes now
}
