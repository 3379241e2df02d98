#pragma once
// The seam through which the referenced-file check asks about a file that a style sheet names but
// that is not there: re-set it to a file of the same name elsewhere, keep the name, or stop
// opening. The GUI installs the dialog and tests install scripted answers. Without either nobody
// can pick a file: the missing file is reported and the answer is kUnanswered, so the open fails
// (a failure, where kCancel is the user's own choice).
// Automatic mode never asks (the check reports the file itself).
#include <QString>
#include <memory>

struct SMissingFileRequest {
    QString ksxPath;     // the style sheet being opened
    QString missingPath; // the file as the style sheet names it
    short kind = 0;      // 1 to 7 (KindLabel)
    int number = 0;      // 1-based position in the list of its kind; 0 for a kind without a list
};

struct SMissingFileAnswer {
    int result = 2;  // CMissingFileService::Result
    QString newPath; // with kYes: the file chosen in place of the missing one
};

class CMissingFileService {
public:
    enum Result { kUnanswered = 0, kCancel = 2, kYes = 6, kNo = 7 };

    virtual ~CMissingFileService() = default;
    // Without a dialog: ReportMissing, then kUnanswered.
    virtual SMissingFileAnswer AskMissingFile(const SMissingFileRequest& request);

    // The kind's label in messages and in the dialog; empty outside 1 to 7.
    static QString KindLabel(int kind);
    // The message that a referenced file is missing (caption "ZWT", an error box; in automatic
    // mode the status file's text).
    static void ReportMissing(const SMissingFileRequest& request);

    // The installed service, or the built-in one without a dialog.
    static CMissingFileService& Current();
    // Installs a service and gives back the one it replaces (null for the built-in one).
    static std::unique_ptr<CMissingFileService> Install(std::unique_ptr<CMissingFileService> service);
};
