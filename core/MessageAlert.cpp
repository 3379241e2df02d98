#include "core/MessageAlert.h"

#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <QStringList>
#include <atomic>
#include <thread>
#include <utility>

namespace {
std::atomic<int> g_shown{0};
std::atomic<int> g_errors{0};

bool IsError(unsigned type) { return (type & 0xF0) == MessageType::kError; }

// The reading under way (CMessageAlert::FirstCause) and its refusals, in turn: one reading at a
// time, whose data only its thread touches.
struct SReading {
    int depth = 0;
    QStringList texts;   // the refusals, and in automatic mode what followed them
    QString caption;     // the first refusal's
    bool unseen = false; // a refusal's box waits for the end
    QString Joined() const { return texts.join(QStringLiteral("\r\n\r\n")); }
};
SReading g_reading;
std::atomic<std::thread::id> g_reader{}; // while a reading is under way, its thread

bool InReading() { return g_reader.load() == std::this_thread::get_id(); }

bool IsAuto()
{
    const CZWTApp* app = CZWTApp::Instance();
    return app && app->IsAutoMode();
}
} // namespace

CMessageAlert::FirstCause::FirstCause()
{
    if (g_reading.depth++ == 0)
        g_reader.store(std::this_thread::get_id());
}

CMessageAlert::FirstCause::~FirstCause()
{
    if (--g_reading.depth > 0)
        return;
    g_reader.store(std::thread::id());
    const SReading reading = std::exchange(g_reading, SReading());
    CZWTApp* app = CZWTApp::Instance();
    if (reading.unseen && app && !app->IsAutoMode())
        app->Services().ShowMessageBox(reading.Joined(), reading.caption, MessageType::kError);
}

void CMessageAlert::FirstCause::NoteRefusal(int textId, int captionId, const QString& xxxx, const QString& yyyy)
{
    if (!InReading() || IsAuto())
        return;
    if (g_reading.texts.isEmpty())
        g_reading.caption = CStringTable::Load(captionId);
    g_reading.texts.append(TextTemplate::ReplaceTokens(CStringTable::Load(textId), {{QStringLiteral("XXXX"), xxxx},
                                                                                     {QStringLiteral("YYYY"), yyyy}}));
}

bool CMessageAlert::WaitsForTheEnd() const { return IsError(m_nType) && InReading() && !IsAuto(); }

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
    if (IsError(m_nType))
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
    if (app && WaitsForTheEnd()) {
        if (g_reading.texts.isEmpty())
            g_reading.caption = m_strCaption;
        g_reading.texts.append(m_strText);
        g_reading.unseen = true;
        m_nResult = MessageAnswer::kOk;
    } else if (app) {
        m_nResult = app->Services().ShowMessageBox(m_strText, m_strCaption, m_nType);
    } else {
        m_nResult = CUiServices::AutomaticAnswer(m_nType);
    }
}

void CMessageAlert::WriteStatusFile()
{
    CZWTApp* app = CZWTApp::Instance();
    if (!app || app->m_strStatusFile.isEmpty())
        return;
    QString text = m_strText;
    // During a reading the first refusal stays first; what follows it is added.
    if (InReading() && (IsError(m_nType) || !g_reading.texts.isEmpty())) {
        g_reading.texts.append(m_strText);
        text = g_reading.Joined();
    }
    if (app->IsStatusHeld()) {
        app->HoldStatusText(text + QStringLiteral("\r\n"));
        return;
    }
    // The file holds the last message only. The run checked at its start that the file can be
    // written; should it fail now, the message is still on standard error and in the log, and so
    // is the reason.
    QString why;
    if (app->WriteStatus(text + QStringLiteral("\r\n"), &why) != 0)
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
