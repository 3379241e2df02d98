#pragma once
// Shows a document in this account's PT-K7 window, where there is a display, as the layout
// application opens documents in its one instance: the running instance that shows a window opens
// it there (through the automation interface, so the file is read before this returns and the
// caller may move it at once). Where none runs, a window instance is started for it (`/open`, in
// a session of its own, so it outlives the caller and belongs to the user from then on), and the
// document is opened in it. An instance without a window (one started for automation, on its way
// out once its client has gone) is waited for, for a few seconds.
#include <QString>

class CPtkLog;

class CPtkShow {
public:
    // 0 when shown; 1 with `why`, a text for the user, when not.
    static int Show(const QString& path, const CPtkLog& log, QString& why);

private:
    // Starts a window instance; its process id, or 0 with `why`.
    static qint64 StartWindow(const CPtkLog& log, QString& why);
};
