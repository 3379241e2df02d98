#include "platform/ChildProcessGroup.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr int kSlots = 64;
std::atomic<pid_t> g_groups[kSlots];
struct sigaction g_previous[3];
constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

void OnEndSignal(int sig)
{
    for (auto& slot : g_groups) {
        const pid_t pid = slot.load();
        if (pid > 0)
            ::kill(-pid, SIGKILL);
    }
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] != sig)
            continue;
        const struct sigaction& old = g_previous[i];
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
            old.sa_handler(sig); // a handler the program had before keeps its say
            return;
        }
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            return;
        ::sigaction(sig, &old, nullptr);
        ::raise(sig);
    }
}

void InstallOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 3; ++i) {
            struct sigaction action {};
            action.sa_handler = OnEndSignal;
            sigemptyset(&action.sa_mask);
            ::sigaction(kSignals[i], &action, &g_previous[i]);
        }
    });
}
} // namespace

void CChildProcessGroup::PrepareChild(pid_t parent)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the program died before the line above took effect
        ::_exit(127);
}

void CChildProcessGroup::Add(qint64 pid)
{
    InstallOnce();
    for (auto& slot : g_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid_t(pid)))
            return;
    }
}

void CChildProcessGroup::Remove(qint64 pid)
{
    for (auto& slot : g_groups) {
        pid_t mine = pid_t(pid);
        if (slot.compare_exchange_strong(mine, 0))
            return;
    }
}

void CChildProcessGroup::Kill(qint64 pid)
{
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}
