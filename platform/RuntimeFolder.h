#pragma once
// The account's runtime folder: where the program's instances of one account meet (the windows'
// sockets and titles, the layout application's socket, the lock its listening instance holds and
// the runs' turn at it). Everything that needs it asks here, the window, the automatic runs and
// the layout stand-in alike, so that a run that a scheduler starts and the desktop of the same
// account meet in one folder.
//
// The candidates, in this order; the first that serves is the folder:
//   1. XDG_RUNTIME_DIR, when it is set and not empty (the desktop session's folder);
//   2. /run/user/<uid>, which the system makes for the account while it has a session (a run that
//      cron or a service starts has no XDG_RUNTIME_DIR, yet its desktop uses this folder);
//   3. "runtime-<user>" in the temporary folder (TMPDIR, else /tmp), made with mode 700 where
//      nothing has that name.
// A candidate serves when its path is absolute and names a folder itself (not a link to one)
// that this account (its effective uid) owns and that gives its group and others no right at all
// (mode 700 or narrower). A candidate that does not serve is never changed (no chmod, no removal):
// it is named. A missing /run/user/<uid> is no fault (the account has no session); a missing
// XDG_RUNTIME_DIR folder is.
#include <QString>
#include <QStringList>

class CRuntimeFolder {
public:
    struct Found {
        QString path;        // empty when no candidate serves
        QStringList refused; // "<path>：<what is wrong with it>" for each candidate that stood in the way
    };
    static Found Find();
    // Find().path.
    static QString Path();
    // Seam for tests: the folder that holds the accounts' session folders ("/run/user").
    static void SetSessionRoot(const QString& root);
};
