/*
 * Keeps the positions of a main and a second progress bar and builds the window's texts; every
 * step or new sub-range ends in Refresh, where a derived window redraws.
 */
#include "core/ProgressWindow.h"

#include <algorithm>

namespace {
int Advance(int pos, int step, int lower, int upper)
{
    // The ends are sorted first because std::clamp is undefined when its low end exceeds its high
    // one. In 0 to 10, position 8 with step 5 stops at 10.
    const int lo = std::min(lower, upper), hi = std::max(lower, upper);
    return std::clamp(pos + step, lo, hi);
}
} // namespace

CProgressWindow::CProgressWindow(const QString& title, const QString& text, int lower, int upper, int step)
    : m_strTitle(title), m_strText(text), m_nLower(lower), m_nUpper(upper), m_nStep(step), m_nPos(lower)
{
}

void CProgressWindow::SetSub(const QString& text, int lower, int upper, int step)
{
    m_strSubText = text;
    m_nSubLower = lower;
    m_nSubUpper = upper;
    m_nSubStep = step;
    m_nSubPos = lower;
    Refresh();
}

void CProgressWindow::StepMain()
{
    m_nPos = Advance(m_nPos, m_nStep, m_nLower, m_nUpper);
    Refresh();
}

void CProgressWindow::StepSub()
{
    m_nSubPos = Advance(m_nSubPos, m_nSubStep, m_nSubLower, m_nSubUpper);
    Refresh();
}

QString CProgressWindow::Caption() const
{
    return QStringLiteral("処理中...「%1」").arg(m_strTitle);
}

QString CProgressWindow::CounterText() const
{
    return QString::asprintf("( %d / %d )", m_nPos, m_nUpper);
}
