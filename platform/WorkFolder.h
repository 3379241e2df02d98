#pragma once
// The private folder of this process for working copies (the plain text of a decrypted table,
// among others): "zwt_work.<pid>" inside a given folder, mode 0700, made on first use and marked
// as the program's (CFolderMark: every file in it is the program's). The folders this process
// made are removed by RemoveOwn at the end of the run, and by a terminating signal (COwnFiles);
// RemoveStale removes those of processes that are gone (a run that was killed), at the next start.
// A folder of that name without the mark is not the program's: it is never used or removed.
#include <QString>

class CWorkFolder {
public:
    // The folder's path; it exists (made now if needed) unless it cannot be made, in which case
    // Failure tells why.
    static QString Path(const QString& parent);
    // The system's reason why the folder `path` of Path() could not be made; empty when it was.
    static QString Failure(const QString& path);
    static void RemoveOwn();
    static void RemoveStale(const QString& parent);
    // True for the name of such a folder, of any process.
    static bool IsWorkFolderName(const QString& name);
};
