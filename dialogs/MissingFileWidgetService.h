#pragma once
// The referenced-file check's question shown as CD110_Dialog, modal over the active window.
#include "core/MissingFileService.h"

class CMissingFileWidgetService : public CMissingFileService {
public:
    SMissingFileAnswer AskMissingFile(const SMissingFileRequest& request) override;
};
