#pragma once
// The files a run reads and writes, compared before anything is written: the automatic run and
// every run started from a view (batch run, test run, sample creation, automatic statements, the
// row-extraction and sort tests). The files read are the whole job's: the open style sheet (and
// in automatic mode the command line's), the input databases, conversion tables and layout
// documents, so that no run writes over a file the job needs; and the installation's own: the
// program, the settings file, every file under the system folders (the scripts and tables the
// runs use), the layout application (its control scripts and the program they start), the
// manuals the help menu opens (with their folder when the installation ships it), the trace log
// of every month and the status file, so that no run breaks the next.
// Every path is made absolute as the run makes it (outputs from the program folder, the rest from
// the working folder) and taken as the system resolves it (CResolvedPath): two paths are the same
// file when they reach the same file (hard links included) or, for files that do not exist yet,
// the same place.
//   - An output whose name holds a control character (a TAB, a line break, any C0 control, DEL)
//     is refused with message 1013, the character shown as its picture.
//   - An output that is an input, or another output, or a file in a system folder or the manuals'
//     folder, fails the run with message 1005 naming both.
//   - An existing output that is not a regular file (a folder, a FIFO, a device) is refused with
//     message 1007 before anything opens it, so a run never blocks on it or writes into a device.
//   - An output that another window shows, or whose lock another run holds, is refused
//     (CFileOwnerCheck).
//   - The status file is checked as an output is (a control character in its name, no regular
//     file, another owner) and compared with every file of the run (inputs, outputs and the
//     installation's); when it is refused it is not written at all (the message goes to standard
//     error and the log).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CFileOwnerCheck;
class CM08_Execution;
class CZWTApp;
class CZWTINI;

class CRunFileCheck {
public:
    struct File {
        QString path;   // as the run opens it
        QString role;   // what the file is, for the message
        bool write = false;
    };

    // The runs and what each writes.
    enum class Run {
        kBatch,           // intermediate files, output table, tagged text, check sheet, document
        kTest,            // processed-columns intermediate file, test tagged text, test document
        kSample,          // sample document (rewritten in place), sample tagged text, distribution
                          // table, sample creation log
        kAutoStatements,  // the text exported from the layout application
        kExtractionTest,  // the row-extraction test file
        kSortTest,        // the sort test file
        kExtractAndSortTest, // the sort test's row-extraction file and its sort test file
    };

    // The job's files and, when a document is open, the outputs of the run.
    explicit CRunFileCheck(CZWTApp& app, Run run = Run::kBatch);
    const QList<File>& Files() const { return m_files; }

    // 0, or 1 after the message: an output's name holds a control character (message 1013), it
    // collides, it is not a regular file, or someone else owns it (CFileOwnerCheck: another
    // window shows it, or another run holds its lock). Nothing is written.
    int CheckOutputs() const;
    // The status file's path as the run opens it, checked as an output is and against every file
    // of the run: 0, or 1 after the message (shown without the status file, which the caller has
    // put aside).
    int CheckStatusFile(const QString& statusPath) const;

    // A style sheet about to be saved at `path`, outside any run: 0, or 1 after the message,
    // with nothing written. A save never replaces one of the installation's own files above
    // (message 1005, as for a run's output), nor a file that someone else owns: `owners` asks
    // (another window shows it; `shownHere`: the file this window shows, which no other window
    // can) and then keeps the file's lock while the save writes.
    static int CheckSaveTarget(CZWTApp& app, const QString& path, bool shownHere, CFileOwnerCheck& owners);

    static bool SameFile(const QString& a, const QString& b);
    static bool IsOtherThanRegularFile(const QString& path);  // exists, and is no regular file

private:
    CRunFileCheck() = default;
    void AddInstallationFiles(CZWTApp& app);
    void AddLayoutApplications(const CZWTINI& ini);
    void AddManuals(const CZWTINI& ini);
    void AddJobFiles(CZWTApp& app, Run run);
    void AddOutputs(CZWTApp& app, Run run);
    using OutputAdder = std::function<void(const QString& path, const QString& role)>;
    void AddBatchOutputs(const CM08_Execution& ex, const CZWTINI& ini, const OutputAdder& output);
    void Add(const QString& path, const QString& role, bool write);
    // 0, or 1 after the message: the file lies in one of the system folders or the manuals' folder.
    // The message names the installation's file it would replace, or, for a file not there yet,
    // the installation's folder it would be made in.
    int RefuseInProtectedFolder(const File& f) const;
    int Refuse(const File& a, const File& b) const;
    int RefuseNotAFile(const File& f) const;
    int RefuseControlCharacter(const File& f) const;
    // CheckOutputs without asking the owners.
    int CheckFiles() const;

    struct Folder {
        QString place; // as the system resolves it (CResolvedPath)
        QString role;  // what a file in it is, for the message
        QString name;  // what the folder is, for the message about a file not there yet
    };

    QList<File> m_files;
    QList<Folder> m_protectedFolders;
    CZWTApp* m_app = nullptr; // the run's; none for a save
    int m_nCaption = 1001; // the refusals' caption: a run's, or a save's
};
