#include "core/MessageAlert.h"

#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <atomic>

namespace {
std::atomic<int> g_shown{0};
std::atomic<int> g_errors{0};
} // namespace

CMessageAlert::CMessageAlert(void* owner, int textId, int captionId, unsigned type, const QString& xxxx,
                             const QString& yyyy, const QString& zzzz)
    : CMessageAlert(owner, CStringTable::Load(textId), CStringTable::Load(captionId), type, xxxx, yyyy, zzzz)
{
}

// The services show every box over the main window, so the owner is not kept.
CMessageAlert::CMessageAlert(void* /*owner*/, const QString& text, const QString& caption, unsigned type,
                             const QString& xxxx, const QString& yyyy, const QString& zzzz)
    : m_strText(text), m_strCaption(caption), m_nType(type), m_strX(xxxx), m_strY(yyyy), m_strZ(zzzz)
{
    Show();
}

CMessageAlert::CMessageAlert(FollowUp, bool keepStatus, int textId, int captionId, const QString& xxxx,
                             const QString& yyyy, const QString& zzzz)
    : m_strText(CStringTable::Load(textId)), m_strCaption(CStringTable::Load(captionId)),
      m_nType(MessageType::kError), m_strX(xxxx), m_strY(yyyy), m_strZ(zzzz), m_bKeepStatus(keepStatus)
{
    Show();
}

int CMessageAlert::ShownCount() { return g_shown.load(); }

int CMessageAlert::ErrorCount() { return g_errors.load(); }

void CMessageAlert::ShowFollowUp(int errorsBefore, int textId, int captionId, const QString& xxxx,
                                 const QString& yyyy, const QString& zzzz)
{
    CMessageAlert(FollowUp(), ErrorCount() != errorsBefore, textId, captionId, xxxx, yyyy, zzzz);
}

void CMessageAlert::Show()
{
    ++g_shown;
    if ((m_nType & 0xF0) == MessageType::kError)
        ++g_errors;
    // One pass, so a value that holds a placeholder text stays as it is.
    m_strText = TextTemplate::ReplaceTokens(m_strText, {{QStringLiteral("XXXX"), m_strX},
                                                        {QStringLiteral("YYYY"), m_strY},
                                                        {QStringLiteral("ZZZZ"), m_strZ}});
    CZWTApp* app = CZWTApp::Instance();
    if (app && app->IsAutoMode()) {
        m_nResult = CUiServices::AutomaticAnswer(m_nType);
        // Without a display the text is still seen on standard error and in the log.
        app->Services().ShowMessageBox(m_strText, m_strCaption, m_nType);
        QString line = m_strText;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        ZWT_LOG(1, m_strCaption + QStringLiteral("：") + line);
        if (!m_bKeepStatus)
            WriteStatusFile();
        return;
    }
    if (app)
        m_nResult = app->Services().ShowMessageBox(m_strText, m_strCaption, m_nType);
    else
        m_nResult = CUiServices::AutomaticAnswer(m_nType);
}

void CMessageAlert::WriteStatusFile()
{
    CZWTApp* app = CZWTApp::Instance();
    if (!app || app->m_strStatusFile.isEmpty())
        return;
    if (app->IsStatusHeld()) {
        app->HoldStatusText(m_strText + QStringLiteral("\r\n"));
        return;
    }
    // The file holds the last message only. The run checked at its start that the file can be
    // written; should it fail now, the message is still on standard error and in the log, and so
    // is the reason.
    QString why;
    if (app->WriteStatus(m_strText + QStringLiteral("\r\n"), &why) != 0)
        ZWT_LOG(1, QStringLiteral("CMessageAlert [ERROR] %1: %2").arg(app->m_strStatusFile, why));
}

void CMessageAlert::ShowFileError(const QString& path, const QString& reason)
{
    CMessageAlert alert(nullptr, path + QStringLiteral("\r\n") + reason, QStringLiteral("ZWT"), MessageType::kError);
}

void CMessageAlert::ShowBadText(const QString& path, int encoding, const CTextEncoding::Result& fault)
{
    CMessageAlert alert(nullptr, 4302, 4301, MessageType::kError, path, CTextEncoding::CodeName(encoding),
                        CTextEncoding::ErrorText(fault));
}

void CMessageAlert::ShowNulCharacter(const QString& path, qint64 line)
{
    CMessageAlert alert(nullptr, 4303, 246, MessageType::kError, path, QString::number(line));
}

void CMessageAlert::ShowNoProgramForFile(void* owner)
{
    CMessageAlert alert(owner, 229, 228, MessageType::kError);
}

namespace {
QString PathAndReason(const QString& path, const QString& reason)
{
    return reason.isEmpty() ? path : path + QStringLiteral("\r\n") + reason;
}
} // namespace

void CMessageAlert::ShowCannotWrite(const QString& path, const QString& reason)
{
    CMessageAlert alert(nullptr, 276, 275, MessageType::kError, PathAndReason(path, reason));
}

void CMessageAlert::ShowCannotRead(const QString& path, const QString& reason)
{
    CMessageAlert alert(nullptr, 247, 246, MessageType::kError, PathAndReason(path, reason));
}
