#pragma once
// The seam through which the input-database checks ask the user to pair the columns the style
// sheet uses with the columns of a file whose layout changed. The GUI installs the dialog and tests
// install scripted answers; both build their answer with CFieldRemapping. Without either nobody
// can pair the columns: the answer is Cancel and the file is refused. Automatic mode never asks.
#include "model/M0102_FldFormat.h"

#include <QStringList>
#include <memory>

struct SFieldRemapRequest {
    CM0102_FldFormat* fieldFormat = nullptr;            // the parent of the new definitions
    const CM0102_FldFormat::OrderList* definitions = nullptr; // the working definitions
    QStringList titleNames;                             // the file's column names, in file order
};

struct SFieldRemapAnswer {
    int result = 2;                          // 1 OK, 2 Cancel
    CM0102_FldFormat::OrderList definitions; // with OK: one per column of the file, in file order
    QStringList oldNames;                    // with OK: each used column's name ...
    QStringList newNames;                    // ... and the name it takes
};

class CFieldRemapService {
public:
    enum Result { kOk = 1, kCancel = 2 };

    virtual ~CFieldRemapService() = default;
    // Without a dialog: a log line, then kCancel.
    virtual SFieldRemapAnswer AskFieldRemap(const SFieldRemapRequest& request);

    // The installed service, or the built-in one without a dialog.
    static CFieldRemapService& Current();
    // Installs a service and gives back the one it replaces (null for the built-in one).
    static std::unique_ptr<CFieldRemapService> Install(std::unique_ptr<CFieldRemapService> service);
};
