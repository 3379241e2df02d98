#pragma once
// Client of the layout application PT-K7 ("PTK7.Application") for one job: make sure no PT-K7
// with open documents stands in the way, list the sections of a document, or end PT-K7.
// Each job is taken in turn with the account's other runs (CK7Turn): CheckOpenDocuments takes the
// turn and keeps it until this object ends, so the caller's control script runs in the same turn;
// a wait for it that the user cancels is a cancel (m_bCancel). PT-K7 with documents open is then
// never another run's: it is one the user holds, and the question names its process.
// CheckOpenDocuments and GetSectionList attach to a running instance or start one (up to 5
// attempts) and let go of it before returning. GetSectionList ends the instance only when this
// program started it; a user's is left running, without the document it was asked to read. Results: 0 success, 1 failure; check m_bCancel
// after a 0. A program that cannot be started at all is named, with the system's reason, by
// CheckOpenDocuments.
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
    // Attaches `app` to a running instance, or starts one (up to 5 attempts); false when none answers.
    // For callers that make the automation calls themselves.
    static bool GetApplication(CPtkAutomationClient& app);
    // True when `app` is attached to an instance this program started (and may therefore end).
    static bool IsStartedHere(const CPtkAutomationClient& app);
    // Starts one new instance and attaches `app` to it; false when it does not answer in time.
    static bool StartInstance(CPtkAutomationClient& app);
    // Message 9703: the layout application, its control script or the script's interpreter
    // (`program`) cannot be started, for the system's reason `why`.
    static void ShowCannotStart(const QString& program, const QString& why);

    QString m_strDocPath;
    QStringList m_aSectionNames;
    bool m_bCancel = false;

private:
    CK7Turn m_turn;
};
