#pragma once
// The status an automatic run leaves when SIGTERM, SIGINT or SIGHUP ends it: message 1009, naming
// the signal and the style sheet, replaces the status file's text before the program ends (a
// cleanup of CTerminationSignals). Its bytes, UTF-16LE with FF FE like every status, are composed
// by Arm, so the signal handler only opens, writes and closes. Armed before the run says in the file
// that it is under way, the text replaces an earlier run's, or makes the file where there was none;
// an empty file that can take nothing (a full disk) is removed instead, which standard error and
// the log tell with message 1090, for an empty status file would read as a success. Outputs are
// not touched: each is replaced whole when done, so a killed run leaves each one old or new.
// The handler can ask nobody, so Arm claims the status file as every write does (CFileWriter) and
// holds the claim until Disarm: no other run takes the file meanwhile. Armed before the run has
// compared the status file with the style sheet's own files (from the moment the run took its status
// file, before it reads its settings and its style sheet), the note writes only over what Arm found
// to be what may be a status (CStatusText: nothing, or the program's own texts), and only while the
// file is still that file, unchanged, or holds nothing: any other file may be an input named by
// mistake, and keeps its bytes, which standard error and the log tell with message 1094.
#include <QString>

class CInterruptedStatus {
public:
    // From now until Disarm, a terminating signal writes the status into `statusPath`: 0, or 1
    // with nothing armed when another owns the file (the reason in *why).
    // `filesChecked`: the status file was compared with every file of the run; else it is examined
    // here (CStatusText::Examine).
    static int Arm(const QString& statusPath, const QString& ksxPath, QString* why = nullptr, bool filesChecked = true);
    static void Disarm();
};
