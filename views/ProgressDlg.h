#pragma once
// The progress window: application-modal, so nothing else takes input while long work runs on
// this thread. Cancel (the button, Escape or closing the window) only sets the flag; the work
// notices it at its next step. Enter does not close the window.
// The work sets the bars at every step; the window redraws them and handles events at most about
// every 30 ms, so that a run of many records is not slowed down by its own window.
#include "core/ProgressWindow.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

namespace Ui {
class CProgressDlg;
}

class CProgressDlg : public QDialog, public CProgressWindow {
    Q_OBJECT
public:
    CProgressDlg(QWidget* parent, const QString& title, const QString& text, int lower, int upper, int step);
    ~CProgressDlg() override;

    void Pump() override;

    // Tests.
    QString ShownText() const;
    QString ShownSubText() const;
    QString ShownCounter() const;
    int ShownPosition() const;
    int ShownSubPosition() const;

public slots:
    void accept() override {}
    void reject() override { Cancel(); }

protected:
    void Refresh() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool IsDue() const { return !m_lastPump.isValid() || m_lastPump.elapsed() >= kPumpIntervalMs; }
    void ShowValues() const;

    static constexpr qint64 kPumpIntervalMs = 30;
    std::unique_ptr<Ui::CProgressDlg> m_ui;
    QElapsedTimer m_lastPump;
    mutable bool m_bStale = false;
};
