#pragma once
// Child processes that must not outlive the program (conversion scripts). Each child runs in a
// process group of its own, so that it and whatever it starts can be ended together; it is ended
// when the program is ended by SIGTERM, SIGINT or SIGHUP (a cleanup of CTerminationSignals kills
// every registered group), and the kernel ends it when the program dies any other way, SIGKILL
// included (PR_SET_PDEATHSIG).
#include <QtGlobal>
#include <sys/types.h>

class CChildProcessGroup {
public:
    // In the child between fork and exec (QProcess::setChildProcessModifier); `parent` is the
    // program's pid taken before the fork. Async-signal-safe.
    static void PrepareChild(pid_t parent);
    // The group of a started child is ended with the program until Remove.
    static void Add(qint64 pid);
    static void Remove(qint64 pid);
    // Asks the child's whole group to end (SIGTERM).
    static void Terminate(qint64 pid);
    // Ends the child's whole group at once.
    static void Kill(qint64 pid);
    // Ends every registered group at once. Async-signal-safe, for a cleanup that must know that
    // no child writes any more (the folders the children write into).
    static void KillAll();
    // True once KillAll began: the program is being ended, so a child that dies from now on died
    // of that, not of a fault of its own, and nothing about it is worth reporting.
    static bool AllKilled();
};
