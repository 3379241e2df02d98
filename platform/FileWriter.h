#pragma once
// The one checked writer of every file the program puts in place (texts, tables, documents,
// working copies). Bytes go unbuffered into a new file beside the target (unnamed where the file
// system allows, so a killed process leaves nothing behind); Commit flushes it to the disk, gives
// it a name beside the target, closes it and renames it over the target, checking each of these
// calls. Any failure, and Discard, leave an earlier file exactly as it was and no new file behind.
// A short write is retried until the system reports why it failed, so ErrorString() carries that
// reason ("No space left on device"), never "Unknown error"; ErrorCode() is its error number.
// A target that is a symbolic link is written through the link; an existing target keeps its mode.
// Every system call goes through CFileCalls, where tests can make any one of them fail.
//
// The owner of a file: before a file is replaced (Open, PutInPlace) the claim check that the
// program installs is asked with the file as the system resolves it. A refusal fails the write
// with the check's reason and ErrorCode() EBUSY, and nothing is written; a claim it gives is held
// until Commit, Discard or the end of PutInPlace. So no writer, however it came to write, replaces
// a file that another owns. Without an installed check (this folder's own tests, the layout
// application's stand-in) every write goes on.
//
// Seam for tests: InjectFailureAfter(n) makes every writer opened afterwards fail once n bytes of
// it have been written, with the reason of a full disk; -1 switches it off.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class CFileWriter {
public:
    // What a claim check keeps while the write goes on (a lock); empty when it keeps nothing.
    using Claim = std::shared_ptr<void>;
    // 0 with *claim to hold while writing `target` (as resolved), or 1 with the reason in *why.
    using ClaimCheck = std::function<int(const QString& target, Claim* claim, QString* why)>;
    static void SetClaimCheck(ClaimCheck check); // an empty check: every write goes on
    // Asks the installed check for the file that a write of `path` replaces: 0 with the claim to
    // hold, or 1 with the reason. For a writer that puts its file in place by other means.
    static int ClaimFile(const QString& path, Claim* claim, QString* why);
    // As ClaimFile for a file already resolved (a link that is itself replaced, not followed).
    static int ClaimResolved(const QString& target, Claim* claim, QString* why);


    CFileWriter() = default;
    ~CFileWriter();
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    int Open(const QString& path);        // 0 or 1
    bool IsOpen() const { return m_fd >= 0; }
    int Write(QByteArrayView bytes);      // 0, or 1 once a write has failed
    int Commit();                         // 0 when every byte reached the disk and the file is in place
    void Discard();                       // the target stays as it was
    bool Failed() const { return m_failed; }
    QString ErrorString() const { return m_error; }
    int ErrorCode() const { return m_errno; } // the system's error number of the failure, else 0

    // Open, Write and Commit in one; the reason of a failure goes to *error when given.
    static int WriteWhole(const QString& path, QByteArrayView bytes, QString* error = nullptr);
    // WriteWhole for a file that must be written wherever the user may write it (the status file):
    // where no new file can be made beside it (no right to add files to the folder, a full disk),
    // the file itself is written in place. Either way the file keeps some room beyond its end
    // where the file system allows it, so that its next text fits on a disk that filled meanwhile.
    static int WriteWholeOrInPlace(const QString& path, QByteArrayView bytes, QString* error = nullptr);
    // The file itself written over and cut to the new text's length (never replaced, so that a
    // lock on it stays its lock); a write cut short empties it, so that no part of its earlier
    // text survives.
    static int WriteInPlace(const QString& path, QByteArrayView bytes, QString* error = nullptr);

    // The file a write of `path` replaces, as the system resolves the path (CResolvedPath): the
    // new file is made beside it.
    static QString Target(const QString& path);
    // Puts a whole file that another writer made (a child process) in place of `path` under the
    // rules of Commit: links followed, a target the user may not change refused, an existing
    // target's mode kept, one rename over it. `made` must lie on the target's file system. 0, or
    // 1 with the reason in *error; `made` is left where it was on failure.
    static int PutInPlace(const QString& made, const QString& path, QString* error = nullptr);

    // A name beside `target` for a new file that is to replace it: "<target>.<six letters or
    // digits>", the target's name cut short (never inside a character) where the whole would be
    // longer than the system allows, so that every name the system accepts can be replaced.
    static QString TempName(const QString& target);

    static void InjectFailureAfter(qint64 bytes);

private:
    int Fail(int error);                  // the system's reason for `error`
    int Fail(const QString& why);
    int OpenTarget();
    int OpenNamed();
    int NameUnnamed();
    int Named();

    int m_fd = -1;
    QByteArray m_target; // the file to replace, symbolic links followed
    QByteArray m_temp;   // the new file's name beside it; empty while it has none
    int m_ticket = -1;   // m_temp's entry among the files a signal removes (COwnFiles)
    Claim m_claim;       // the target's claim, held until the file is in place or discarded
    QString m_error;
    int m_errno = 0;
    qint64 m_written = 0;
    qint64 m_failAfter = -1;
    bool m_failed = false;
};
