#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSlots = 16;
std::atomic<CTerminationSignals::Cleanup> g_cleanups[kSlots];
std::atomic<pid_t> g_owner{0}; // the process whose cleanups the slots hold
std::atomic<bool> g_ending{false};
std::mutex g_mutex;

void EndBySignal(int signal)
{
    if (::getpid() == g_owner.load()) {
        // A signal that reaches another thread meanwhile leaves the ending to the first one.
        if (g_ending.exchange(true))
            return;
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
