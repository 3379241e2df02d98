/*
 * Holds the one clipboard service of the process in a static slot and supplies a clipboard in
 * memory when that slot is empty. Instance fills the slot on demand. Install destroys the previous
 * service, so a reference from Instance must not be kept across it.
 */
#include "core/ClipboardService.h"

namespace {
std::unique_ptr<CClipboardService>& Slot()
{
    static std::unique_ptr<CClipboardService> service;
    return service;
}
} // namespace

QString CClipboardService::MimeType(int format)
{
    if (format == kUnicodeText)
        return QStringLiteral("text/plain");
    return QStringLiteral("application/x-zwt-clipboard-%1").arg(format);
}

CClipboardService& CClipboardService::Instance()
{
    auto& slot = Slot();
    if (!slot)
        slot = std::make_unique<CMemoryClipboard>();
    return *slot;
}

void CClipboardService::Install(std::unique_ptr<CClipboardService> service) { Slot() = std::move(service); }

bool CMemoryClipboard::Open()
{
    ++m_openAttempts;
    if (m_failOpens > 0) {
        --m_failOpens;
        return false;
    }
    m_bOpen = true;
    return true;
}

std::optional<QString> CMemoryClipboard::GetData(int format)
{
    const auto it = m_data.constFind(format);
    if (it == m_data.constEnd())
        return std::nullopt;
    return *it;
}

bool CMemoryClipboard::SetData(int format, const QString& text)
{
    // At most one format is held at a time: storing format 513 removes text stored under 13.
    m_data.clear();
    m_data.insert(format, text);
    return true;
}
