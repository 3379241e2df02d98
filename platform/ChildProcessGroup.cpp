/*
 * Keeps the pids of running children in a fixed table that a signal handler can walk. PrepareChild
 * makes the child leader of a group numbered by its own pid, which is why the negated pid reaches
 * the whole group. Add belongs after the start, Remove after the end.
 */
#include "platform/ChildProcessGroup.h"

#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr int kSlots = 64;
// Zero marks a free slot. The slots are atomic because KillAll may interrupt Add or Remove at any
// point, where a lock could deadlock.
std::atomic<pid_t> g_groups[kSlots];
std::atomic<bool> g_allKilled{false};

void KillGroups(int) { CChildProcessGroup::KillAll(); }
} // namespace

void CChildProcessGroup::KillAll()
{
    g_allKilled.store(true); // before any kill, so whoever sees a child die sees this too
    for (auto& slot : g_groups) {
        const pid_t pid = slot.load();
        if (pid > 0)
            ::kill(-pid, SIGKILL);
    }
}

void CChildProcessGroup::PrepareChild(pid_t parent)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) // the program died before the line above took effect
        ::_exit(127);
}

void CChildProcessGroup::Add(qint64 pid)
{
    CTerminationSignals::Add(KillGroups);
    for (auto& slot : g_groups) {
        // Set anew for each slot, since a failed exchange overwrites it with the pid found there.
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

void CChildProcessGroup::Terminate(qint64 pid)
{
    // A pid of 0 would signal the program's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGTERM);
}

void CChildProcessGroup::Kill(qint64 pid)
{
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

bool CChildProcessGroup::AllKilled() { return g_allKilled.load(); }
