#pragma once
// File collection: gathers the open job into one folder the user picks, to archive or move it:
// copies of the installation's system and user folders, a "job" folder with every file the style
// sheet names, and a copy of the style sheet that points at those copies.
//
// The job is taken from the style sheet as saved. The collected job stands alone: every file name
// of the style sheet that lies in the installation's system or user folder names a collected
// copy, so a run of the collected job neither reads nor writes the installation it came from.
// Everything that could destroy or misdirect data is refused before anything is written: a copy
// onto, into or around the folder it copies, two different files that would share one name,
// folder names from the settings that leave the chosen folder. Links are copied as links and
// replaced, never written through. The private working folders of running programs are left out.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CKSX;

// One file a style sheet names, as the collection and its log see it.
struct SBackupReference {
    // kOther: a file or folder name that is not collected (the test run's files, the paths of the
    // initial settings); it only follows the installation folders into the collection.
    enum Kind { kInput, kSampleDoc, kAutoDoc, kSampleText, kTable, kSortTable, kTemplate, kOutputTable,
                kOutputText, kOutputDoc, kIntermediate, kOther };
    Kind kind;
    QString path;                              // the file name as the style sheet holds it
    std::function<void(const QString&)> set;   // writes a new file name into that entry
};

class CE01_Backup {
public:
    // The job folders, in the order of the settings "JOB_FOLDER" .. "JOB_TEMPLATE_FOLDER".
    enum JobFolder { kJob, kJobDB, kJobSample, kJobTable, kJobSort, kJobTest, kJobWork, kJobTemplate, JobFolderCount };
    using JobPaths = std::array<QString, JobFolderCount>;

    CE01_Backup();
    virtual ~CE01_Backup();
    CE01_Backup(const CE01_Backup&) = delete;
    CE01_Backup& operator=(const CE01_Backup&) = delete;

    // Asks for the folder ("フォルダの選択", starting at the program folder). 1 when cancelled.
    int SelectFolder();
    // The same with a given folder (what the chooser answered).
    void SetFolder(const QString& folder);
    // 0 on success and after a cancel (IsCancelled tells them apart), 1 on failure (the caller
    // then shows message 249).
    int ExecProc();

    bool IsCancelled() const { return m_bCancelled; }
    QString GetFolder() const { return m_strFolder; }
    // The style sheet that was collected, and its references as they were before the collection.
    QString GetKSXFName() const { return m_strKSXFName; }
    const std::vector<SBackupReference>& GetReferences() const { return m_aReference; }

    // The parts of ExecProc.
    int OpenKSX();
    int CheckOverWrite();   // 1 when a file that will be written exists
    // 0, or 1 after the message naming it: a file that will be written is the style sheet this
    // window shows (9844) or one that another window of the program shows (1045); each stays its
    // window's.
    int CheckShownElsewhere() const;
    int ExecBackup();
    int SaveKSX();
    // Copies the content of the folder `source` into `destination` (made when missing). Links are
    // copied as links; only folders, regular files and links are copied. 0, or 1 at the first failure.
    int FileDirCopy(const QString& source, const QString& destination);

    // Appends every file and link below `folder` (depth first, names in code-unit order; linked
    // folders are not entered; private working folders are left out).
    static void SetFolderFile(const QString& folder, QStringList& list);
    // True for a private working folder of a running program ("zwt_work.<pid>" in the user folder).
    static bool IsWorkFolder(const QString& path);
    // The installation's system and user folders, absolute and cleaned.
    static QString SysFolder();
    static QString UsrFolder();
    // True when `path` is `folder` followed by a separator and more; both cleaned, "\" read as "/".
    static bool IsBelow(const QString& path, const QString& folder);
    // The name a referenced file gets in its job folder: the last part of its file name; empty for
    // a name that ends in a separator, "." or "..".
    static QString TargetName(const QString& name);
    // True for a conversion table below the system folder or its copy in `folder`: it is collected
    // with that folder, not into the job.
    static bool IsSystemTable(const SBackupReference& ref, const QString& folder);
    // Every file the style sheet names, in the order of the collection, then the names of kOther.
    static std::vector<SBackupReference> ListReferences(CKSX& ksx);
    // The job folders below `folder`, from the settings' names.
    static JobPaths MakeJobPaths(const QString& folder);
    static int JobFolderOf(SBackupReference::Kind kind);
    // The copies of the system and user folders below `folder`, from "BACK_UP_SYS_FOLDER" and
    // "BACK_UP_USR_FOLDER".
    static QString SysCopyPath(const QString& folder);
    static QString UsrCopyPath(const QString& folder);
    // The system and user folders, each with its copy in `folder`.
    static std::array<std::pair<QString, QString>, 2> InstallationCopies(const QString& folder);
    // Where a path (as FilePath gives it) of the system or user folder, or the folder itself, lies
    // in the copies in `folder`; empty for any other path.
    static QString CollectedPath(const QString& path, const QString& folder);
    // The text of the symbolic link at `path` (its target as written); empty, with the reason in
    // `error`, when it cannot be read.
    static QString LinkText(const QString& path, QString* error = nullptr);
    // A file name of the style sheet as a path to use: "\" read as "/", relative names taken
    // from the program folder, cleaned.
    static QString FilePath(const QString& name);

private:
    // A referenced file to copy: where from, where to, and in which sub-step.
    struct SCopy {
        QString source;
        QString target;
        int step;
    };
    // Every file the collection writes: the style sheet, the copies of the installation
    // folders' files, the copies of the referenced files.
    QStringList Targets() const;
    int CheckFolderNames();
    int CheckFolders();
    int MakePlan();
    int MakeJobFolders();
    int CopyFile(const QString& source, const QString& target);
    int CopyEntry(const QString& source, const QString& target);
    int CopyLink(const QString& source, const QString& target);
    bool StepSub();

    QString m_strFolder;
    JobPaths m_aJobPath;
    std::unique_ptr<CKSX> m_pKSX;
    QString m_strKSXFName;
    bool m_bCancelled = false;
    std::vector<SBackupReference> m_aReference;
    std::vector<SCopy> m_aCopy;
    // The new file name of each entry once its step is done (empty: the entry stays).
    std::vector<QString> m_aNewName;
    std::vector<int> m_aStep;
};
