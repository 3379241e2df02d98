#pragma once
// The system's reason why a file or a program could not be used, in Japanese like every other
// text the user reads: the one table from error numbers (errno) to texts. Numbers outside the
// table keep the system's own text and show their number, so no cause is ever lost.
//
// For a QFile, QSaveFile or other file device whose open, read or write has just failed, Error
// takes the number the failed system call left in errno. Qt leaves it there, except where Qt
// refuses something itself: a folder opened for reading (open(2) succeeds, Qt then says no; the
// number is EISDIR) and a device without a name (ENOENT). Call it right after the failed call,
// before anything else can change errno.
#include <QString>

class QFileDevice;

class CFileReason {
public:
    // The text for an error number; 0 counts as EIO (a failure without a number).
    static QString Text(int error);
    // The error number behind the last failure of `file`; never 0.
    static int Error(const QFileDevice& file);
    // Text(Error(file)).
    static QString Of(const QFileDevice& file);
    // Why `path` cannot be started as a program: 0 when it is an executable file, else ENOENT,
    // EISDIR, EACCES and the like.
    static int ExecError(const QString& path);
    // Why starting `program` failed: the text of ExecError where the file shows a reason, else
    // `processError` (the process library's own words) in a sentence of ours.
    static QString StartFailure(const QString& program, const QString& processError);
};
