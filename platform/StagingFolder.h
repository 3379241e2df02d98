#pragma once
// A private folder beside a file that the program puts in place, in which a child process makes
// that file under its own name; the program then moves it into place itself (CFileWriter::
// PutInPlace), only while its run still stands. So a child that outlives its run, however the run
// ended, writes nowhere an output is replaced, and a file the child leaves open in a viewer keeps
// its name.
// The folder is "<folder>/.zwt_staging.<pid>.<six characters>", made exclusively with mode 0700,
// so that no two runs, and no two calls of one run, share one. It holds files only. While this
// object has it, it holds a kernel lock (flock) on the folder, which goes with the process however
// the process ends.
//   - Remove (and the destructor) removes the folder with what is in it.
//   - When SIGTERM, SIGINT or SIGHUP end the program, the folders still there are removed after
//     every child process group has been ended (CChildProcessGroup), so nothing writes into them
//     meanwhile.
//   - RemoveStale removes the folders in a folder whose owner is gone (killed with SIGKILL): a
//     folder whose lock is held is left alone, whichever process or container holds it.
#include <QString>

class CStagingFolder {
public:
    CStagingFolder() = default;
    ~CStagingFolder();
    CStagingFolder(const CStagingFolder&) = delete;
    CStagingFolder& operator=(const CStagingFolder&) = delete;

    // Makes the folder inside `folder`: 0, or 1 with the system's reason in ErrorString().
    int Make(const QString& folder);
    QString Path() const { return m_path; } // empty until made
    QString ErrorString() const { return m_error; }
    void Remove();

    static void RemoveStale(const QString& folder);
    // Whether a folder's name is one of these folders' (which no copy of the user's files takes).
    static bool IsStagingFolderName(const QString& name);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;   // the folder, locked
    int m_slot = -1; // where a terminating signal finds it
};
