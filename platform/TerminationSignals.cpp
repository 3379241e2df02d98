#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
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

void Pause()
{
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
}

void EndBySignal(int signal)
{
    if (::getpid() == g_owner.load()) {
        if (g_held.load()) {
            int none = 0;
            g_waiting.compare_exchange_strong(none, signal);
            if (g_held.load())
                return;
            // Released meanwhile: whoever takes the waiting signal acts on it.
            if (g_waiting.exchange(0) == 0)
                return;
        }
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
    // The handler blocks the signal while it runs: with the default action back and the signal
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
    {
        std::lock_guard lock(g_mutex);
        Install();
    }
    g_held.store(true);
}

void CTerminationSignals::Release()
{
    if (!g_held.exchange(false))
        return;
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
