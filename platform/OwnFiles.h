#pragma once
// The files and private folders this process makes for itself (work files, the result files a
// child writes for it, its private folders), which a terminating signal (SIGTERM, SIGINT, SIGHUP;
// CTerminationSignals) removes, so that a run ended that way leaves no new file behind. Whoever
// makes one adds it here from the moment it is made (before, when a child is to make it) and
// drops it once it has removed it itself, or keeps it.
//   - An entry names a folder and the names in it that are this process's own; a file is an
//     entry of its folder with its one name. Only those names are removed, and only where a plain
//     file has them; a folder the process made goes too once it is then empty, so that what
//     anybody else put there stays. A private folder into which nobody else writes is added
//     whole: every plain file in it is the process's own.
//   - Names "written" are also taken under the temporary names the checked writer gives a file
//     while it writes it (CFileWriter: "<name>.<six lower-case letters or digits>", the name cut
//     where the whole would be too long), which a writer ended in its last steps leaves.
//   - At a signal, every child process group is ended first (CChildProcessGroup), so that no
//     child writes any more; a second look a moment later takes what a killed child was still
//     finishing. The removal makes only async-signal-safe calls on buffers filled when the entry
//     was added; an entry added while it runs is not used.
//   - An entry that cannot be kept (every slot taken, a path or names too long) gets the ticket
//     -1: a signal then leaves it behind, as a kill does.
#include <QString>
#include <QStringList>

class COwnFiles {
public:
    // The ticket of the entry, or -1.
    static int AddFile(const QString& path, bool written = false);
    // `names` in `folder`, and the folder itself, which this process made.
    static int AddFolder(const QString& folder, const QStringList& names, bool written = false);
    // A folder this process made, of which every file is its own.
    static int AddPrivateFolder(const QString& folder);
    // The entry is no longer removed at a signal; -1 is no entry.
    static void Drop(int ticket);

    // What a signal does, for a normal end: in `folder`, removes the plain files that `names`
    // names (and, `written`, their temporary names), then `folder` itself when it is then empty.
    static void RemoveFolder(const QString& folder, const QStringList& names, bool written);
    static void RemovePrivateFolder(const QString& folder);
};
