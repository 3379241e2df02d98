#pragma once
// The mark by which the program knows a private folder as one it made itself: a file inside it,
// named as the folder itself, that the program writes (exclusively, mode 0600) as soon as it has
// made the folder. It holds a fixed first line, then "every" when every file in the folder is the
// program's (nobody else writes there), or "named" and the names of the files the program lets
// appear there, each ended by a NUL byte (a name may hold any other byte). A folder without a
// valid mark (a user's folder of a like name; a mark that is no plain file, belongs to another
// account or holds other bytes) is not the program's, and nothing in it is removed.
#include <QString>
#include <QStringList>

class CFolderMark {
public:
    // The mark's name inside `folder`.
    static QString Name(const QString& folder);
    // Writes the mark into `folder`, which must not hold one yet: with `names`, or saying that
    // every file is the program's when `every`. 0, or the system's error number (no mark left).
    static int Write(const QString& folder, const QStringList& names, bool every);
    // True when `folder` holds a valid mark; then its names and whether every file is the program's.
    static bool Read(const QString& folder, QStringList* names, bool* every);
};
