#pragma once
// The progress window as the work sees it: a main bar with a step counter, a second bar for the
// items of a step, and a cancel flag. The bar arithmetic lives here; a shown window (or the
// headless stand-in) only pumps events and redraws.
#include <QString>

class CProgressWindow {
public:
    CProgressWindow(const QString& title, const QString& text, int lower, int upper, int step);
    virtual ~CProgressWindow() = default;

    void SetSub(const QString& text, int lower, int upper, int step);
    void StepMain();      // advances the main bar, never past its upper end
    void StepSub();       // the same for the second bar
    void Cancel() { m_bCancelled = true; }
    bool IsCancelled() const { return m_bCancelled; }

    // Handles waiting events (the cancel button among them) without blocking.
    virtual void Pump() {}

    QString Title() const { return m_strTitle; }
    QString Caption() const;          // "処理中...「title」"
    QString Text() const { return m_strText; }
    QString SubText() const { return m_strSubText; }
    QString CounterText() const;      // "( pos / upper )"
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    int Position() const { return m_nPos; }
    int SubLower() const { return m_nSubLower; }
    int SubUpper() const { return m_nSubUpper; }
    int SubPosition() const { return m_nSubPos; }

protected:
    // Called after every change of the texts or bars.
    virtual void Refresh() {}

private:
    QString m_strTitle, m_strText, m_strSubText;
    int m_nLower, m_nUpper, m_nStep, m_nPos;
    int m_nSubLower = 0, m_nSubUpper = 0, m_nSubStep = 0, m_nSubPos = 0;
    bool m_bCancelled = false;
};
