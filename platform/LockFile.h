#pragma once
// A run's lock on one of its outputs: a kernel lock (flock) on the file "<output>.lock" beside it.
// The kernel gives the lock back when its process ends, however it ends, so no lock is ever stale
// and no process id is trusted to tell whether a lock is held.
//   - Where no file has the lock's name, one is made (readable by every account whatever the
//     umask, so that two accounts sharing an installation see each other's locks), locked, and
//     given this process's id, program and host, one a line. Unlock removes it while still
//     holding its lock, then lets go.
//   - Where a file has that name already (one a killed run left, or a user's own file), it is
//     opened read-only and locked, and never written, truncated or removed. One this account may
//     not open (another account's file, a link into a folder it may not search) is held where the
//     system's lock table names a lock on it, else it fails with the system's reason.
//   - A lock on a file that must not be made (kExistingOnly: the file itself is the lock, for a
//     file written in place where no lock file can be made beside it) is taken only where a file
//     is there already; a missing one fails with ENOENT.
//   - A lock made empty (kMakeEmptyWhereMissing: a program's lock on a name in the account's
//     private runtime folder, which must be taken where the program may not write a byte, on a
//     full disk or under a file size limit) gets no owner text; whoever the system's lock table
//     names as its holder is its holder.
//   - Where something that is no file stands at that name (a link that leads nowhere, a folder,
//     a device), the lock is not taken (kInTheWay): nothing is followed, changed or removed, and
//     the caller names what is in the way, so that the operator can move it.
//   - Once locked, the descriptor must still be the file at that name (a run that ended may have
//     removed it in between); otherwise the lock is tried again on the file now there.
//   - A terminating signal (CTerminationSignals) removes the files the process made, as Unlock
//     does; only a kill leaves one behind, and that one blocks nobody.
//   - A lock refused while the system's lock table names no holder (the holder let go in
//     between, or another process was asking whether it is held) is tried again a moment later,
//     for about a fifth of a second: the run takes it then, or names the holder now present.
//   - Descriptors are closed on exec: no child process (a layout application that stays running)
//     keeps a run's lock after the run.
// Write-side calls go through CFileCalls and are checked: a lock that cannot be taken says why,
// with the system's reason, and leaves no file of its own behind.
#include <QByteArray>
#include <QString>
#include <functional>

class CLockFile {
public:
    enum Result { kLocked, kHeld, kInTheWay, kFailed };

    enum Making { kMakeWhereMissing, kExistingOnly, kMakeEmptyWhereMissing };

    explicit CLockFile(const QString& path, Making making = kMakeWhereMissing);
    ~CLockFile();
    CLockFile(const CLockFile&) = delete;
    CLockFile& operator=(const CLockFile&) = delete;

    Result TryLock();
    void Unlock();
    // Whether another holds the lock at this name, asked without making, writing or keeping
    // anything (a save asks before it writes; no run lock is ever made here). True with
    // HolderPid() set as after kHeld; false when no file is at the name or nobody holds it.
    bool IsHeld();
    // After kHeld: the process that holds the lock, when the system's lock table names it and it
    // is a run of this program (the same program, or the file's first line is that process id;
    // any holder of a lock made empty); 0 when the system does not tell (another process
    // namespace, no /proc) or the holder is another program (an operator's flock wrapper).
    qint64 HolderPid() const { return m_holder; }
    // After kInTheWay: what stands at the lock's name, as the user reads it.
    QString InTheWay() const { return m_inTheWay; }
    QString ErrorString() const { return m_error; }   // after kFailed
    int ErrorCode() const { return m_errno; }
    // After kFailed: the lock file could not be made at its name (its folder is missing or may not
    // be written, the disk is full), which the file beside it meets as well; false where a file
    // found at the name could not be opened or locked.
    bool IsMakingRefused() const { return m_makingRefused; }

    // Seam for tests: `act` runs each time a refused lock is about to look for its holder (a
    // delay, or the holder letting go); an empty one switches it off.
    static void BeforeHolderLook(std::function<void()> act);

private:
    Result Fail(int error);
    Result FailToOpen(int error);
    int WriteOwner(int fd);
    bool IsAtPath(int fd) const;
    // Opens what stands at the lock's name (made == false); -1 with m_inTheWay set, or with errno.
    int OpenFound();
    qint64 Holder(int fd) const;
    qint64 LookForHolder(int fd) const;

    QByteArray m_path;
    int m_fd = -1;
    Making m_making;
    bool m_made = false; // the file was made by this lock, which removes it
    bool m_makingRefused = false;
    int m_slot = -1;     // where a terminating signal finds the made file to remove it
    qint64 m_holder = 0;
    QString m_error;
    QString m_inTheWay;
    int m_errno = 0;
};
