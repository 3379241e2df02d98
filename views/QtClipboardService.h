#pragma once
// The clipboard service on the system clipboard: Unicode text (13) as plain text, each private
// format under its own MIME type as UTF-8. Setting data replaces the whole clipboard content.
#include "core/ClipboardService.h"

class CQtClipboardService : public CClipboardService {
public:
    bool Open() override { return true; } // Qt's clipboard is never held by another program
    void Close() override {}
    bool HasFormat(int format) const override;
    std::optional<QString> GetData(int format) override;
    bool SetData(int format, const QString& text) override;
};
