#pragma once
// Who else owns a file that a run or a save is about to write. A file has one owner at a time: a
// window of the program that shows it as its style sheet, or a run that holds its lock
// (CRunLocks). Every run's output check (CRunFileCheck::CheckOutputs) and every save of a style
// sheet (CRunFileCheck::CheckSaveTarget) ask both here, with the path resolved once as the system
// will resolve it (CResolvedPath), so that no spelling of the path (a link, "..", a linked folder)
// misses either owner. Nothing is written before the answer.
//   - Another window shows the file: a run's output is refused with message 1012, a save with
//     message 1044.
//   - A run holds the file's lock: refused as a run is refused, with message 1006 naming the
//     run's process, or 1008 naming the lock file where the system does not tell the holder.
//   - Claim asks the same and then keeps the file's lock until this object goes, so that no run
//     starts on the file while a save writes it. A lock that cannot be taken for any other reason
//     stops the save as it stops a run (CRunLocks::Refusal): what stands at the lock's name (a
//     folder, a link that leads nowhere) is named with message 1011, a lock file found there that
//     cannot be opened with the system's reason under its name. A folder that takes no lock file
//     (missing, not to be written, full) does not stop the claim: the save's own write meets the
//     same and names it with the file.
//   - ClaimInPlace is Claim for a file written in place where it cannot be replaced whole (the
//     status file): where no lock file can be made beside it (no right to add files to its
//     folder, a full disk), the file itself is locked instead, so that its claim needs no new file.
//     Refused for what stands at the lock's name (also a file there that this account may not open
//     and nobody holds), it still holds the file itself where it can (IsClaimedItself), for the
//     refusal to be written there.
//   - Every write asks here too (CFileWriter's claim check, which the application installs), so a
//     writer that no run's list or save names is refused as a run's output is, before it writes:
//     the refusal's text is the write's reason, shown by the writer's caller. A file whose lock
//     this process holds (its run's, its save's) is its own; any other file's lock is taken for
//     the write alone.
#include "core/RunLocks.h"
#include "platform/FileWriter.h"
#include <QString>
#include <memory>
#include <vector>

class CZWTApp;

class CFileOwnerCheck {
public:
    enum class Writer { kRun, kSave };

    CFileOwnerCheck(CZWTApp& app, Writer writer);
    ~CFileOwnerCheck();
    CFileOwnerCheck(const CFileOwnerCheck&) = delete;
    CFileOwnerCheck& operator=(const CFileOwnerCheck&) = delete;

    // 0 when nobody else owns the file at `path`, else 1 after the message naming `path`.
    // `shownHere`: the file is the one this window shows (its own save), which no other window
    // can show.
    int Check(const QString& path, bool shownHere = false);
    // As Check, and the file's lock is held from here until this object goes.
    int Claim(const QString& path, bool shownHere = false);
    int ClaimInPlace(const QString& path);
    // After ClaimInPlace: the claim is the file itself, which must then be written in place only
    // (a file replaced whole would leave the lock on the old one).
    bool IsClaimedItself() const { return m_bClaimedItself; }
    // From now on a refusal's text goes to *text and no box is shown (the caller shows it); null:
    // boxes again.
    void SetRefusalText(QString* text) { m_pRefusal = text; }

    // The claim check of every write (CFileWriter::SetClaimCheck) for `app`'s process.
    static void InstallWriterCheck(CZWTApp& app);
    static void RemoveWriterCheck();

private:
    enum class Ask { kCheck, kClaim, kClaimInPlace };
    int AskOwners(const QString& path, bool shownHere, Ask ask);
    CLockFile::Result LockItself(const QString& resolved, std::unique_ptr<CLockFile>& lock, QString& lockPath);
    int Refuse(const QString& path, CRunLocks::SRefusal refusal) const;
    static int ClaimForWrite(CZWTApp& app, const QString& target, CFileWriter::Claim* claim, QString* why);

    CZWTApp& m_app;
    Writer m_writer;
    std::vector<std::shared_ptr<CLockFile>> m_claims;
    QString* m_pRefusal = nullptr; // set: a refusal's text goes here, and no box is shown
    bool m_bClaimedItself = false;
};
