#pragma once
// Runs the layout application's control script ("k7_cntrl.vbs" in "LAYOUT_SOFT" "EXE_FOLDER") with
// the command lines of the "LAYOUT_SOFT" option templates: import tagged text into a document,
// export a section as tagged text, make a template. Values are quoted and filled in with the
// "%s"-only substitutor; the line is split by the Windows rules and never reaches a shell.
// On any failure the operation logs "[ERROR]", ends a PT-K7 that this program started (never one
// the user runs: CK7CommandProc::QuitApplication) and returns 1; a failed export also shows 259. A program that cannot be started (the script, the program of its "#!"
// line, or the layout application the script runs, which a shell reports with exit code 126 or
// 127) is named with the system's reason first (message 9703). While a progress window is shown, the wait keeps that window current
// and answering; a Cancel there stops the script, and the operation returns kCancelled without a
// message (the caller ends its work as a cancel). Each operation runs in this account's turn at the
// layout application (CK7Turn); a cancelled wait for the turn is a cancel too. When the layout
// application did its work but could not show the document it was asked to keep open (its exit
// code 4), the work stands and the user is told why (message 9706; an automatic run logs it).
// Import, Export and Template give the turn back (CK7Turn::EndStep, also where the caller holds a
// take around them) as soon as the layout application's part is over, before any box: 9703,
// 9706 and 259 are shown after it, and so is any box the caller shows after a failure.
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class CK7Turn;
class CZWTINI;

class CK7ControlScript {
public:
    // What an interactive program does while it waits for the script without a progress window:
    // disable its main window (begin), keep it painted (pump, called about every 50 ms) and
    // enable and raise it (end). A progress window already keeps the rest of the program from
    // input, and disabling the main window would disable it and its Cancel too: under one the
    // hooks are not called and the progress window is pumped instead.
    struct WaitHooks {
        std::function<void()> begin, pump, end;
    };
    static void SetWaitHooks(const WaitHooks& hooks);

    // The result of a wait that a Cancel in the progress window ended.
    static constexpr int kCancelled = 2;

    // Settings come from `ini`, or from the application's when null.
    explicit CK7ControlScript(const CZWTINI* ini = nullptr);
    virtual ~CK7ControlScript() = default;

    // Import, waited for: "IMPORT_EXE"/"IMPORT_OPTION" when `visible`, else the "IV_" pair.
    // `overwrite` passes "/overwrite" (else an empty value, so the text is appended). The script
    // is given, as its output, a file of the output's name in a private folder beside the file
    // the output really is (CStagingFolder; links followed); only after it succeeded is that file
    // put in place (CFileWriter::PutInPlace), so nothing the script leaves running replaces the
    // output later. `templateDoc` may be the output itself. Succeeds when the script ended with 0
    // and made the document anew, and it is in place; otherwise the output stays as it was and
    // the private folder is gone; kCancelled.
    int Import(bool visible, bool overwrite, const QString& taggedText, const QString& templateDoc,
               const QString& section, const QString& outputDoc);
    // Export, waited for: section of `doc` to `exportText`; the result file must say "100";
    // kCancelled. The result file is removed after it was read, or by a terminating signal before.
    int Export(const QString& doc, const QString& section, const QString& exportText);
    // Template: started and not waited for; 0 when the script was started.
    int Template(const QString& templatePath);

    // Building blocks, also for callers that log what they run.
    QString ScriptPath(const QString& scriptName) const;
    static QString Quote(const QString& value);
    QString MonthlyLogFile() const;
    QString LastArguments() const { return m_lastArguments; }
    int LastExitCode() const { return m_lastExitCode; }
    QString LastResultFile() const { return m_lastResultFile; }
    // After a failed operation, shows the message for a file that failed it: the file-error box
    // for `output` (the output of the failed Import) when the document could not be written there
    // (the layout application's exit code 2, "cannot write <path>: <reason>", or a private folder
    // or a rename the system refused), 247 for one of `inputs` the layout application could not
    // open or read (exit code 3, "cannot read <path>: <reason>"). False, showing nothing, when it
    // named none: the caller shows its own failure message.
    bool ShowNamedCause(const QStringList& inputs, const QString& output) const;

    // The export's result file in `exeFolder`: named after the local time, this process and the call.
    static QString ResultFilePath(const QString& exeFolder);
    // "100" check of a result file: its first line, whatever its encoding mark.
    static bool ResultIsSuccess(const QString& resultPath);

private:
    // The reason the layout application gave in the last run for `path` after "cannot <verb> ",
    // when it ended with `exitCode`; else empty.
    QString ReportedReason(int exitCode, const QString& verb, const QString& path) const;
    int Run(const QString& scriptName, const QString& optionTemplate, const QStringList& values);
    int ImportInTurn(bool visible, bool overwrite, const QString& taggedText, const QString& templateDoc,
                     const QString& section, const QString& outputDoc);
    // The layout application's part of the step is over, with `result`: the turn goes back, then
    // the boxes of the step follow (9703 for a program that could not be started, 9706 where
    // `document` was made but not shown).
    void EndStep(int result, const QString& document);
    int Fail(const QString& what);
    // Tells the user, interactively (automatic runs log it), that `document` was made but the
    // layout application could not show it.
    void ShowNotShown(const QString& document) const;
    // 0 once this account's turn at the layout application is taken; kCancelled, or 1.
    static int TakeTurn(CK7Turn& turn);
    // Fails for `program`, which could not be started for `why`; message 9703 follows at EndStep.
    int FailStart(const QString& program, const QString& why);
    const CZWTINI& Ini() const;

    const CZWTINI* m_pINI;
    QString m_lastArguments;
    QString m_lastResultFile;
    QString m_lastOutput;
    QString m_outputFailure; // why the last Import's document could not be written, as the system says
    QString m_shownPath;     // the document the layout application is to show, as it was given it
    QString m_notShown;      // why it could not show that document, after a run that did its work
    QPair<QString, QString> m_cannotStart; // a program that could not be started, and why
    int m_lastExitCode = -1;
};
