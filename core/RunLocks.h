#pragma once
// The locks of one run on every file it will write, all taken before it writes anything and held
// to its end, however it ends: two runs writing the same file would leave a mix of both. Automatic
// runs and the runs started from the window take the same locks, so each meets the other.
//   - A lock lies beside the file the output really is (links and ".." resolved), so every
//     spelling of one output meets one lock. A name too long for "<name>.lock" gets a shorter lock
//     name made from the name and its hash, so every output the system accepts can be locked.
//   - A run that meets a held lock fails at once: message 1006 names the other run's process
//     where the system tells it, 1008 names the lock file where another program holds it; 1011
//     names what stands at a lock's name when it is no file (a link that leads nowhere, a folder).
//     It gives back the locks it took and writes nothing.
//   - Every lock this process holds (a run's, a save's claim, a write's claim) is known as its own
//     while held, so that its own writes are not refused by the locks it took for them.
#include "platform/LockFile.h"

#include <QString>
#include <memory>
#include <vector>

class CRunFileCheck;

class CRunLocks {
public:
    CRunLocks();
    ~CRunLocks();
    CRunLocks(const CRunLocks&) = delete;
    CRunLocks& operator=(const CRunLocks&) = delete;

    // Locks every file that `files` writes: 0, or 1 after the message, with no lock held.
    int Lock(const CRunFileCheck& files);
    void Unlock();

    // The lock file of an output.
    static QString LockPath(const QString& output);

    // What a run or a writer is told when the lock `lockPath` of `output` was not taken (`result`,
    // anything but kLocked): 1006 or 1008 for a holder, 1011 for what stands at the lock's name,
    // the system's reason under the lock file's name where a file found there cannot be opened or
    // locked, and under the output's name where no lock file can be made beside it (a missing or
    // read-only folder, a full disk), which the output itself meets as well.
    struct SRefusal {
        int text = 0;    // 0: the file-error box, x the file and y the reason
        int caption = 0;
        QString x, y, z;
        QString reason;  // set where the output's own place refused: a writer's reason
        QString Text() const; // as the message reads, placeholders filled
        void Show() const;
    };
    static SRefusal Refusal(const QString& output, const QString& lockPath, const CLockFile& lock,
                            CLockFile::Result result);

    // A lock taken (kLocked) at `lockPath`, known as this process's own until the last copy goes.
    using Held = std::shared_ptr<CLockFile>;
    static Held Hold(const QString& lockPath, std::unique_ptr<CLockFile> lock);
    static bool IsHeldHere(const QString& lockPath);

private:
    std::vector<Held> m_locks;
};
