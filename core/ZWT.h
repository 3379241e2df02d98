#pragma once
// The application object: owns the settings, the current style sheet, the values of the
// automatic command line, the progress window and the installed UI services. Exactly one is
// installed at a time; tests construct their own with a program folder of their choice.
#include "core/AutoRunParameters.h"
#include "core/RecentFileList.h"
#include "core/RunLocks.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CFileOwnerCheck;
class CKSX;
class CProgressWindow;


class CZWTApp {
public:
    explicit CZWTApp(const QString& programFolder = QString());
    virtual ~CZWTApp();
    static CZWTApp* Instance();

    CZWTINI* GetINI() { return m_pINI.get(); }
    CUiServices& Services() { return *m_services; }
    void SetServices(std::unique_ptr<CUiServices> services);

    bool IsAutoMode() const { return m_bAutoMode; }
    void SetAutoMode(bool on) { m_bAutoMode = on; }
    QString GetVersion() const { return m_strVersion; }

    // The arguments after the program path.
    void SetCommandLine(const QStringList& args) { m_args = args; }
    const QStringList& GetCommandLine() const { return m_args; }
    // True when the first argument is exactly the switch "/auto", in any case.
    static bool IsAutoCommandLine(const QStringList& args);

    // Start-up and end. InitInstance: true to enter the event loop. ExitInstance: the exit code.
    bool InitInstance();
    int ExitInstance();
    int ExecZWT_Setting();      // nonzero on success
    // Nonzero when the run succeeded or the user cancelled it (m_nRunFailed is set then: exit 101).
    int ExecZWT_Execution();
    // For a process that ends right after ExitInstance: the automatic run's records and results
    // are left to the process's exit instead of being freed one by one.
    void SetLeaveRunToExit(bool on) { m_bLeaveRunToExit = on; }
    int SetAutoParameter();     // 0 success, 1 failure
    int CheckAutoParameter();   // 0 success, 1 failure; on the opened document's run settings
    int CheckAutoParameter(const SAutoRunParameters& params);
    // Where CheckAutoParameter reads the opened document's run settings (0 when read).
    void SetRunParameterSource(std::function<int(SAutoRunParameters&)> source) { m_runParameterSource = std::move(source); }

    // The document.
    CKSX* GetDocument() { return m_pDocument.get(); }
    // 0 success (also when the progress window was cancelled), 1 failure, 2 when the user stopped
    // the opening at a missing file (the document is reset; the caller logs the cancel).
    int OpenKSX(const QString& path);
    // Converts an RTG parameter file under the progress window (13 steps) and opens the style
    // sheet it saved as an untitled, modified document. 0 opened, 1 failed, 2 cancelled. The
    // caller closes the progress window.
    int OpenRTGFile(const QString& rtgPath);
    void ResetDocument();
    void CloseKSX();
    // The document out of the application, with nothing told: a window keeps showing it while
    // another file is read, and puts it back when that reading fails (the document read in its
    // place is dropped then). Null when there is none.
    std::unique_ptr<CKSX> TakeDocument();
    void PutBackDocument(std::unique_ptr<CKSX> document);

    bool InitIniFile();                 // false on success, true when start-up must stop
    void ReadVersion();
    // "%yyyy%" and "%mmdd%" of a version text filled from a file time.
    static QString FillVersion(const QString& version, const QDateTime& lastWrite);
    int GetMaxUntitledNumber() const;
    void AddToRecentFileList(const QString& path);
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    void SetRecentFileList(const CRecentFileList& list) { m_recentFiles = list; }
    void OnAppAbout();

    // The progress window. Nothing is shown in automatic mode; without a window the steps
    // report no cancel.
    void ShowProgress(const QString& title, const QString& text, int lower, int upper, int step);
    void SetProgress(const QString& text, int lower, int upper, int step);
    bool StepProgress();
    bool StepSubProgress();
    bool IsProgressCancelled();
    bool CloseProgress();
    void CancelProgress();
    CProgressWindow* GetProgress() { return m_pProgress.get(); }
    // A progress window the user sees: waits on other programs pump it (IsProgressCancelled), so
    // it stays current and its Cancel answers. Automatic mode and tests have none; their steps
    // alone pump their windows.
    bool IsProgressShown() const;

    // Values of the automatic command line.
    QString m_strKSXFile;
    QStringList m_aInputFiles;
    QString m_strOutputFile;
    QString m_strTableFile;
    QString m_strStatusFile;
    int m_nRunFailed = 0;

    // Automatic mode: from the run's start to its end the messages' text is held here instead of
    // being written into the status file, which says meanwhile that the run is under way; the
    // run's end writes the last one held, or nothing after a success.
    bool IsStatusHeld() const { return m_bStatusHeld; }
    void HoldStatusText(const QString& text) { m_strHeldStatus = text; }
    int ReleaseStatusFile();   // 0, or 1 when the status file collides or cannot be written
    // Replaces the status file's text by `text` (UTF-16LE with FF FE; nothing for an empty text),
    // written in place where no new file can be made beside it. 0, or 1 with the reason in *why.
    int WriteStatus(const QString& text, QString* why);

protected:
    int ParseAutoArguments(const QStringList& args, QString* badArgument);
    int TakeStatusFile();
    int ClaimStatusFile(QString* why);
    int CheckStatusPath();
    void ArmStatusFile();
    void DropStatusClaim();
    int KeepWhatIsNoStatus();
    int ClaimStatusForTheRun();
    QString RunningStatusText() const;
    int RefuseStatusFile(const QString& why);
    void RemoveEmptyStatusFile(const QString& path);
    int LockOutputs();
    int LoadSortTables();
    int LoadTextProcessTables();
    // Frees the document after whatever shows it has let go of it.
    void DropDocument();

    std::unique_ptr<CZWTINI> m_pINI;
    std::unique_ptr<CUiServices> m_services;
    std::unique_ptr<CKSX> m_pDocument;
    std::unique_ptr<CProgressWindow> m_pProgress;
    std::function<int(SAutoRunParameters&)> m_runParameterSource;
    CRecentFileList m_recentFiles;
    QStringList m_args;
    bool m_bAutoMode = false;
    bool m_bLeaveRunToExit = false;
    bool m_bStatusHeld = false;
    bool m_bOpenCancelled = false; // the interactive start ended by the user's cancel of the opening
    bool m_bHandedOver = false;    // the interactive start handed its file to the window that shows it
    CRunLocks m_outputLocks; // while an automatic run writes
    std::unique_ptr<CFileOwnerCheck> m_pStatusClaim; // from before the style sheet is read to the end
    bool m_bStatusRefused = false; // the claim was refused (m_strStatusRefusal says why)
    QString m_strStatusRefusal;
    bool m_bStatusArmed = false; // a signal writes its status there (CInterruptedStatus)
    bool m_bStatusRunning = false; // the status file says that the run is under way
    QString m_strHeldStatus;
    QDateTime m_runStarted = QDateTime::currentDateTime(); // the process's start, as its status names it
    QString m_strVersion;
};
