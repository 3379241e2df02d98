#pragma once
// The write-side system calls of the files the program puts in place: open for writing, write,
// flush (fdatasync), link, rename, mkdir and close. Each returns what the system call returns and
// leaves errno set when it fails, so that the caller can report the system's own reason.
//
// Seam for tests, after SQLite's I/O-error tests: FailCall(kind, n, error) makes the n-th call of
// that kind from now on (counted from 1; kAny counts the calls of every kind) fail with `error`
// instead of reaching the system; Calls(kind) tells how many calls were made since Reset(), so a
// test can run a job once, count, and then fail each call in turn. Counts and the planned fault
// are shared by all threads. Cleanup (Unlink, and the close of a file being dropped) is neither
// counted nor failed: it runs only after a failure that is already being reported.
#include <QString>
#include <sys/types.h>

class CFileCalls {
public:
    enum Kind { kOpen, kWrite, kFlush, kLink, kRename, kMkdir, kClose, kAny };

    // Opens for writing; the flags are open(2)'s, with O_CLOEXEC added.
    static int Open(const char* path, int flags, mode_t mode = 0666);
    static ssize_t Write(int fd, const void* data, size_t size);
    // Write until every byte is written: 0, or -1 with errno saying why it stopped (EIO where the
    // system wrote nothing and said nothing).
    static int WriteAll(int fd, const void* data, size_t size);
    static int Flush(int fd);
    // Gives a file opened with O_TMPFILE the name `path` (which must not exist).
    static int Link(int fd, const char* path);
    static int Rename(const char* from, const char* to);
    static int Mkdir(const char* path, mode_t mode);
    static int Close(int fd);
    // Cleanup after a failure; never counted or failed.
    static void Drop(int fd);
    static void Unlink(const char* path);

    // The reason for an error number as the user reads it (CFileReason::Text).
    static QString Reason(int error);
    // True for the failures a user can see and mend at the file itself: no permission, a
    // read-only file or file system, a missing folder, a folder in the way, a file in use.
    static bool IsAccessError(int error);

    static void FailCall(Kind kind, int n, int error);
    static int Calls(Kind kind);
    static void Reset(); // counts to zero, no planned fault
};
