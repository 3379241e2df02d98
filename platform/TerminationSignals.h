#pragma once
// The one owner of the handlers of the signals that end the program from outside: SIGTERM,
// SIGINT and SIGHUP. Whoever must tidy up when one comes (child processes to end, files to
// remove or write) registers a cleanup here instead of installing a handler of its own, so the
// order in which they register does not matter. The first such signal runs every registered
// cleanup once; then the signal's default action ends the program at once, so the parent sees
// it killed by that signal. A signal that was ignored when the handlers were installed (a start
// under nohup) stays ignored. A handler installed by someone else before is replaced.
// A cleanup runs inside a signal handler: it may only make async-signal-safe calls (kill,
// unlink, open, write, close) on data prepared before. A forked child that has not exec'd yet
// runs none of its parent's cleanups; one that registers its own gets the handlers anew.
#include <csignal>

class CTerminationSignals {
public:
    using Cleanup = void (*)(int signal);
    // Installs the handlers on first use. 0, or 1 when every slot is taken; a cleanup added
    // twice runs once.
    static int Add(Cleanup cleanup);
    static void Remove(Cleanup cleanup);

    // From Hold until Release a terminating signal waits, in whichever thread it comes, while the
    // thread that holds works its way to the Release: for a span that may last (the start of a
    // run, until its status file holds the run's own text) and so cannot block the signals as
    // Holdback does. It waits only while that thread works: once the thread has been waiting on
    // something else for a moment (a read that does not come back, from a fifo or a stalled mount;
    // a display that does not answer), or a second after the signal at the latest, the signal ends
    // the program as it would have at once, with the cleanups then registered. Meanwhile the
    // holding thread keeps the signals blocked and a helper thread of this class takes them, so
    // that a read the system does not break off for a handled signal keeps no signal waiting.
    // Release, by the thread that held, installs nothing and unblocks: the first signal that
    // waited then ends the program as it would have. Both may be called more than once.
    static void Hold();
    static void Release();

    // For the span in which a file or folder is made and then added to a cleanup, so that no
    // signal finds it made and not yet known: the handlers are installed, the signals wait in
    // this thread until the span ends, and one taken by another thread meanwhile runs the
    // cleanups only once every such span has ended. A span begun while the cleanups already
    // run waits for the program's end instead of making anything.
    class Holdback {
    public:
        Holdback();
        ~Holdback();
        Holdback(const Holdback&) = delete;
        Holdback& operator=(const Holdback&) = delete;

    private:
        sigset_t m_old;
    };
};
