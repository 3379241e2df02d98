#pragma once
// A private folder beside a file that the program puts in place, in which a child process makes
// that file under its own name; the program then moves it into place itself (CFileWriter::
// PutInPlace), only while its run still stands. So a child that outlives its run, however the run
// ended, writes nowhere an output is replaced, and a file the child leaves open in a viewer keeps
// its name.
// The folder is "<folder>/.zwt_staging.<pid>.<six letters or digits>", made exclusively with mode
// 0700, so that no two runs, and no two calls of one run, share one. The program marks it as its
// own (CFolderMark) with the name of the one file the child is to make there. While this object
// has it, it holds a kernel lock (flock) on the folder, which goes with the process however the
// process ends. Only the files the program let appear there are ever removed: the marked name,
// the temporary names the child's writer gives it (CFileWriter), and the mark; the folder goes
// once that left it empty, so anything else put there stays, and so does the folder.
//   - Remove (and the destructor) removes them.
//   - When SIGTERM, SIGINT or SIGHUP end the program, they are removed after every child
//     process group has been ended (COwnFiles), so nothing writes into the folder meanwhile.
//   - RemoveStale removes them in the folders of a folder whose owner is gone (killed with
//     SIGKILL): only folders of exactly that name form, of this account, private, marked, and
//     whose lock nobody holds (whichever process or container) are taken.
#include <QString>

class CStagingFolder {
public:
    CStagingFolder() = default;
    ~CStagingFolder();
    CStagingFolder(const CStagingFolder&) = delete;
    CStagingFolder& operator=(const CStagingFolder&) = delete;

    // Makes the folder inside `folder`, for the file `fileName` (a name without a folder): 0, or
    // 1 with the system's reason in ErrorString().
    int Make(const QString& folder, const QString& fileName);
    QString Path() const { return m_path; }         // empty until made
    QString FilePath() const;                       // the file's path in the folder
    QString ErrorString() const { return m_error; }
    void Remove();

    static void RemoveStale(const QString& folder);
    // Whether a folder's name has these folders' name form (which no copy of the user's files takes).
    static bool IsStagingFolderName(const QString& name);

private:
    QString m_path;
    QString m_fileName;
    QString m_error;
    int m_fd = -1;     // the folder, locked
    int m_ticket = -1; // where a terminating signal finds it (COwnFiles)
};
