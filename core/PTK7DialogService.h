#pragma once
// The seam through which the layout-application bridge asks how to go on while PT-K7 has
// documents open (retry, end PT-K7, cancel). The GUI installs the dialog; without one the
// headless service answers, and tests install scripted answers.
#include <QtGlobal>
#include <memory>

class CPTK7DialogService {
public:
    // Answers in the dialog's result codes; kNoAnswer when nobody can be asked.
    enum Answer { kCancel = 2, kRetry = 4, kEndApplication = 7, kNoAnswer = -1 };

    virtual ~CPTK7DialogService() = default;
    // Asked about the PT-K7 of process `process` (0 when the system does not tell), which has
    // `documents` documents open.
    virtual int AskOpenDocuments(qint64 process, int documents) = 0;
    // False when no person can answer (no display): then nothing of the user's work may be discarded.
    virtual bool CanAsk() const = 0;

    // The installed service, or the headless one when none is installed.
    static CPTK7DialogService& Current();
    // Installs a service and gives back the one it replaces (null for the built-in headless one).
    static std::unique_ptr<CPTK7DialogService> Install(std::unique_ptr<CPTK7DialogService> service);
};
