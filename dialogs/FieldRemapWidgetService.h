#pragma once
// The column pairing of the input-database checks shown as CD133_Dialog, modal over the active
// window.
#include "core/FieldRemapService.h"

class CFieldRemapWidgetService : public CFieldRemapService {
public:
    SFieldRemapAnswer AskFieldRemap(const SFieldRemapRequest& request) override;
};
