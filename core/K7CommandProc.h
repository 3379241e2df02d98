#pragma once
// Client of the layout application PT-K7 ("PTK7.Application") for one job: make sure no PT-K7
// with open documents stands in the way, list the sections of a document, or end PT-K7.
// Each job is taken in turn with the account's other runs (CK7Turn): CheckOpenDocuments takes the
// turn and keeps it until this object ends, so the caller's control script runs in the same turn;
// a wait for it that the user cancels is a cancel (m_bCancel). PT-K7 with documents open is then
// never another run's: it is one the user holds, and the question names its process. The
// question is asked outside the turn (no box is shown in a turn); once answered, the turn is taken
// again and PT-K7 looked at anew: an end the person chose ends only the process they were asked
// about, where it still holds documents.
// CheckOpenDocuments and GetSectionList attach to a running instance or start one and let go of
// it before returning. Whether an instance runs is told by the lock it holds on its name
// (CPtkAutomationClient::OwnerLockPath), never by how soon it answers: one that holds it and does
// not answer (busy, or stopped with Ctrl+Z) is waited for as the turn is (the log and the
// progress window name its process after a second, キャンセル ends the wait as a cancel, a
// terminating signal ends it with the run), then asked; no second PT-K7 is ever started beside
// it. One started here is a child of this process, and ends with it however it ends (a signal,
// SIGKILL included), so that it never serves another run as the user's: it is waited for in the
// same way for as long as it lives and has not taken the name, however slowly it starts; where
// it ends first, the step fails with message 9710, which says how it ended (its exit code or
// signal), and nothing is started again. One that holds the name and has marked its socket as standing, while nothing
// listens at the name (its socket was removed), cannot be reached: the step fails at once with
// message 9711, which names its process and says to end it. GetSectionList ends the instance
// only when this program started it; a user's is left running, without the document it was asked
// to read; it gives its turn back before it
// returns, so a box its caller shows is never shown in the turn. Results: 0 success, 1 failure; check
// m_bCancel after a 0. A program that cannot be started at all is named, with the system's
// reason, by CheckOpenDocuments, once the turn is given back (no box is shown in a turn).
// QuitApplication (after a failed step) ends only an instance that this program started; it
// starts none, and one the user runs, with documents open or not, is left running and logged.
#include "core/K7Turn.h"

#include <QString>
#include <QStringList>

class CPtkAutomationClient;

class CK7CommandProc {
public:
    explicit CK7CommandProc(const QString& docPath = QString());
    virtual ~CK7CommandProc();

    int CheckOpenDocuments();
    int GetSectionList();
    // 0 when no instance of this program's is left running (it was ended, or none runs); 1 when
    // the running instance is not this program's (left running) or does not end.
    int QuitApplication();

    // Where the stand-in program is: ZWT_PTK7 when set, else "ptk7" in the program folder,
    // else beside the running executable.
    static QString ApplicationPath();
    // "ptk7" in the program folder `programFolder`, where the control script finds it when it is
    // run by hand.
    static QString InstalledPath(const QString& programFolder);
    // The result of an attach whose wait the user cancelled.
    static constexpr int kCancelled = 2;
    // The result of an attach to an instance that holds the name but whose socket is gone.
    static constexpr int kCutOff = 3;
    // Attaches `app` to the running instance, waiting for its answer as long as it lives, or
    // starts one where none runs and waits for it as long as it lives; 0 when attached, 1 when
    // none answers (the one started ended first, or could not be started), kCancelled, kCutOff.
    // For callers that make the automation calls themselves.
    static int GetApplication(CPtkAutomationClient& app);
    // True when `app` is attached to an instance this program started (and may therefore end).
    static bool IsStartedHere(const CPtkAutomationClient& app);
    // Starts one new instance where none runs and attaches `app` to it; 1 when one runs already
    // (however slow it answers), when it cannot be started or ends before it answers; kCancelled,
    // kCutOff.
    static int StartInstance(CPtkAutomationClient& app);
    // Collects the ends of the instances started here, so that one that has ended (closed by the
    // user, or let go of by its step) is not left a zombie of a window that runs on; how each
    // ended stays known to the step that waits for it.
    static void CollectEnded();
    // Message 9703: the layout application, its control script or the script's interpreter
    // (`program`) cannot be started, for the system's reason `why`.
    static void ShowCannotStart(const QString& program, const QString& why);

    QString m_strDocPath;
    QStringList m_aSectionNames;
    bool m_bCancel = false;

private:
    enum Attaching { kUseRunningOrStart, kStartOne, kRunningOnly };
    // 0 attached; 1 none (kRunningOnly: none runs), or none answers; kCancelled; kCutOff. Where
    // the instance started here ended before it could be reached, `ended` says how (as 9710 does).
    static int Attach(CPtkAutomationClient& app, Attaching attaching, QString* ended = nullptr);
    // Starts an instance, a child of this process that ends with it however it ends; its process,
    // or 0 (logged). Called on the main thread only: the child ends when the thread that started it
    // does.
    static qint64 Launch();
    // A wait cancelled: an instance that it started (`started`, 0 for none) is ended; kCancelled.
    static int Cancel(qint64 started);
    // After a failed attach (`attached`, `ended` as Attach gave them): gives the turn back and
    // names the cause (9711, 9710, or 9703 for a program that cannot be started); 1.
    static int FailToReach(const CPtkAutomationClient& app, int attached, const QString& ended);
    int ReadSectionList();

    // Takes (again) this job's turn: 0 taken or cancelled (m_bCancel), 1 failed.
    int TakeTurn();

    CK7Turn m_turn;
};
