#pragma once
// The files an automatic run reads and writes, compared before anything is written. Every path
// is made absolute as the run makes it (outputs from the program folder, the rest from the
// working folder) and taken with its links followed: two paths are the same file when they reach
// the same file (hard links included) or, for files that do not exist yet, the same place.
//   - An output that is an input, or another output, fails the run with message 1005 naming both.
//   - An existing output that is not a regular file (a folder, a FIFO, a device) is refused with
//     message 1007 before anything opens it, so a run never blocks on it or writes into a device.
//   - The status file is compared with every file of the run; when it collides it is not written
//     at all (the message goes to standard error and the log).
#include <QList>
#include <QString>

class CZWTApp;

class CRunFileCheck {
public:
    struct File {
        QString path;   // as the run opens it
        QString role;   // what the file is, for the message
        bool write = false;
    };

    // The style sheet and the command line's files, and, when a document is open, its input
    // databases, conversion tables, layout documents and the outputs its run will write.
    explicit CRunFileCheck(CZWTApp& app);
    const QList<File>& Files() const { return m_files; }

    // 0, or 1 after the message: an output collides or is not a regular file.
    int CheckOutputs() const;
    // The status file's path as the run opens it against every file of the run: 0, or 1 after
    // the message (shown without the status file, which the caller has put aside).
    int CheckStatusFile(const QString& statusPath) const;

    static bool SameFile(const QString& a, const QString& b);
    static bool IsOtherThanRegularFile(const QString& path);  // exists, and is no regular file

private:
    void Add(const QString& path, const QString& role, bool write);
    static int Refuse(const File& a, const File& b);
    static int RefuseNotAFile(const File& f);

    QList<File> m_files;
};
