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
    // Why `path` cannot be used as a file although it may be there: 0 when stat(2) finds a file, or
    // finds that nothing is there (ENOENT; ENOTDIR, where a part of the path is a file); EISDIR for
    // a folder; otherwise stat's own number: EACCES for a folder on the way that may not be
    // searched, ELOOP, ENAMETOOLONG, EIO... Only where this is 0 and no file is there may a file be
    // called missing; anything else is named with Text of this number.
    static int ReachError(const QString& path);
    // Why `path` cannot be started as a program: 0 when it is an executable file, else ENOENT,
    // EISDIR, EACCES and the like.
    static int ExecError(const QString& path);
    // Why starting `program` failed: the text of ExecError where the file shows a reason, else
    // `processError` (the process library's own words) in a sentence of ours.
    static QString StartFailure(const QString& program, const QString& processError);
};
