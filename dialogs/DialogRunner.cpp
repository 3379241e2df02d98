/*
 * Sends a dialog either to its own exec() or, in scripted mode, to the next callback in a queue
 * held by one process-wide state. Reset clears the queue and both lists but leaves the mode as it
 * is, so SetScripted has to be called separately.
 */
#include "dialogs/DialogRunner.h"

#include <QList>

namespace {
struct State {
    bool scripted = false;
    QList<CDialogRunner::Script> queue;
    QStringList ran;
    QStringList unhandled;
};
State& TheState()
{
    static State state;
    return state;
}
QString NameOf(const QDialog& dialog)
{
    return dialog.windowTitle().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.windowTitle();
}
} // namespace

int CDialogRunner::Exec(QDialog& dialog)
{
    State& s = TheState();
    if (!s.scripted)
        return dialog.exec();
    s.ran.append(NameOf(dialog));
    dialog.open();
    if (s.queue.isEmpty()) {
        s.unhandled.append(NameOf(dialog));
        dialog.reject();
        return dialog.result();
    }
    // Taken out before the call, so that a script whose dialog runs another one through Exec
    // leaves the following script for that inner dialog.
    Script script = s.queue.takeFirst();
    script(dialog);
    // A dialog that the script ended is hidden by now; one still visible got no answer.
    if (dialog.isVisible()) {
        s.unhandled.append(NameOf(dialog));
        dialog.reject();
    }
    return dialog.result();
}

void CDialogRunner::SetScripted(bool on) { TheState().scripted = on; }
bool CDialogRunner::IsScripted() { return TheState().scripted; }
void CDialogRunner::Push(Script script) { TheState().queue.append(std::move(script)); }
int CDialogRunner::PendingScripts() { return int(TheState().queue.size()); }
QStringList CDialogRunner::Ran() { return TheState().ran; }
QStringList CDialogRunner::Unhandled() { return TheState().unhandled; }

void CDialogRunner::Reset()
{
    State& s = TheState();
    s.queue.clear();
    s.ran.clear();
    s.unhandled.clear();
}
