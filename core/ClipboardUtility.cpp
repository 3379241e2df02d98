/*
 * Reads, writes and probes the clipboard through whichever service is installed at the time of the
 * call. Each successful Open is matched by a Close before the function returns or tries again.
 */
#include "core/ClipboardUtility.h"

#include "core/ClipboardService.h"

namespace {
constexpr int kAttempts = 3;
}

QString GetClipboardText(int format)
{
    CClipboardService& clip = CClipboardService::Instance();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A refused Open uses up one attempt, and the next follows at once without a pause.
        if (!clip.Open())
            continue;
        // A missing format is a final answer, whereas a format that is present but yields no data
        // is tried again.
        if (!clip.HasFormat(format)) {
            clip.Close();
            return QString();
        }
        const std::optional<QString> data = clip.GetData(format);
        clip.Close();
        if (data) {
            // The text ends at its first NUL, as a zero-terminated copy would.
            const qsizetype nul = data->indexOf(QChar(0));
            return nul < 0 ? *data : data->left(nul);
        }
    }
    return QString();
}

bool SetClipboardText(const QString& text, int format)
{
    CClipboardService& clip = CClipboardService::Instance();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!clip.Open())
            continue;
        // A failed write is retried as well, with a fresh Open.
        const bool done = clip.SetData(format, text);
        clip.Close();
        if (done)
            return true;
    }
    return false;
}

bool IsClipboardDataAvailable(int format)
{
    CClipboardService& clip = CClipboardService::Instance();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!clip.Open())
            continue;
        const bool has = clip.HasFormat(format);
        clip.Close();
        return has;
    }
    return false;
}
