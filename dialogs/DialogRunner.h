#pragma once
// The one place where a modal dialog, a file chooser or a message box waits for its answer.
// The program runs the dialog with exec(). Tests switch the runner to scripted mode: each dialog
// is shown with open() and handed to the next queued script, which fills it and presses a
// button; no nested event loop runs. A dialog that no script expects, or that a script leaves
// open, is rejected at once and counted, so a test fails instead of hanging.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class CDialogRunner {
public:
    using Script = std::function<void(QDialog&)>;

    // The dialog's result: what exec() returned, or what the script made it end with.
    static int Exec(QDialog& dialog);

    // Tests.
    static void SetScripted(bool on);
    static bool IsScripted();
    // Queues a script for the next dialog that runs; scripts are taken in order.
    static void Push(Script script);
    static int PendingScripts();
    // Window titles of the dialogs that ran, in order, and of those no script handled.
    static QStringList Ran();
    static QStringList Unhandled();
    // Empties the queue and both lists.
    static void Reset();
};
