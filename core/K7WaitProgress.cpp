/*
 * Shows a wait's text in the application's progress window, borrowing the one on screen or,
 * outside automatic mode, opening one. The destructor undoes whichever the constructor did.
 */
#include "core/K7WaitProgress.h"

#include "core/ProgressWindow.h"
#include "core/ZWT.h"

CK7WaitProgress::CK7WaitProgress(const QString& what) : m_app(CZWTApp::Instance())
{
    if (!m_app || m_app->IsAutoMode())
        return;
    if (const CProgressWindow* shown = m_app->GetProgress()) {
        m_bRestore = true;
        m_text = shown->SubText();
        m_lower = shown->SubLower();
        m_upper = shown->SubUpper();
        return;
    }
    m_app->ShowProgress(QStringLiteral("PT-K7"), what, 0, 1, 1);
    // Read back from the application, so the destructor closes nothing if no window came up.
    m_bOwn = m_app->GetProgress() != nullptr;
}

CK7WaitProgress::~CK7WaitProgress()
{
    if (m_bOwn)
        m_app->CloseProgress();
    else if (m_bRestore && m_app->GetProgress())
        m_app->SetProgress(m_text, m_lower, m_upper, 1);
}

void CK7WaitProgress::Say(const QString& text)
{
    if (m_app)
        m_app->SetProgress(text, 0, 0, 1);
}

bool CK7WaitProgress::Cancelled() { return m_app && m_app->IsProgressCancelled(); }
