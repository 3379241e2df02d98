#pragma once
// The seam to the system clipboard. The GUI installs an implementation on the real clipboard;
// without one, an in-memory clipboard serves automatic mode and tests.
// Formats are numbers: 13 is plain Unicode text, 513 to 518 are the program's private formats,
// each carried under its own MIME type.
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

class CClipboardService {
public:
    static constexpr int kUnicodeText = 13;
    static constexpr int kSortKeys = 513;
    static constexpr int kProcessedColumns = 514;
    static constexpr int kProcedureFlow = 515;
    static constexpr int kRowConditions = 517;
    static constexpr int kConditionGroups = 518;

    virtual ~CClipboardService() = default;
    // False when the clipboard is held by someone else at the moment.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Only between Open and Close.
    virtual bool HasFormat(int format) const = 0;
    virtual std::optional<QString> GetData(int format) = 0;   // none when the data is not available
    virtual bool SetData(int format, const QString& text) = 0; // replaces the clipboard's content

    // "text/plain" for 13, "application/x-zwt-clipboard-<n>" for every other format.
    static QString MimeType(int format);

    static CClipboardService& Instance();
    static void Install(std::unique_ptr<CClipboardService> service); // null restores the default
};

// The clipboard in memory. Tests can make the next opens fail to see the retries.
class CMemoryClipboard : public CClipboardService {
public:
    bool Open() override;
    void Close() override { m_bOpen = false; }
    bool HasFormat(int format) const override { return m_data.contains(format); }
    std::optional<QString> GetData(int format) override;
    bool SetData(int format, const QString& text) override;

    void FailNextOpens(int count) { m_failOpens = count; }
    int OpenAttempts() const { return m_openAttempts; }

private:
    QMap<int, QString> m_data;
    bool m_bOpen = false;
    int m_failOpens = 0;
    int m_openAttempts = 0;
};
