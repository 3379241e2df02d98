/*
 * Shows a running job's progress in an application-modal dialog and lets the user cancel it.
 * Setters inherited from CProgressWindow hold the values; Refresh marks the widgets stale, and
 * they are repainted only when IsDue allows. The job keeps the window responsive through Pump,
 * which also runs pending events.
 */
#include "views/ProgressDlg.h"

#include "ui_ProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>

CProgressDlg::CProgressDlg(QWidget* parent, const QString& title, const QString& text, int lower, int upper, int step)
    : QDialog(parent), CProgressWindow(title, text, lower, upper, step), m_ui(std::make_unique<Ui::CProgressDlg>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(m_ui->m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    setWindowTitle(Caption());
    Refresh();
    show();
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::Pump()
{
    if (!IsDue())
        return;
    ShowValues();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Restarted after the events are handled, so their own duration is not counted.
    m_lastPump.start();
}

void CProgressDlg::Refresh()
{
    m_bStale = true;
    if (IsDue())
        ShowValues();
}

void CProgressDlg::ShowValues() const
{
    // Skips the widget updates when nothing has changed since the last showing.
    if (!m_bStale)
        return;
    m_bStale = false;
    m_ui->m_text->setText(Text());
    // The bounds may come in descending order: 12 and 0 still give the range 0 to 12.
    m_ui->m_progress->setRange(std::min(Lower(), Upper()), std::max(Lower(), Upper()));
    m_ui->m_progress->setValue(Position());
    m_ui->m_counter->setText(CounterText());
    m_ui->m_subText->setText(SubText());
    m_ui->m_subProgress->setRange(std::min(SubLower(), SubUpper()), std::max(SubLower(), SubUpper()));
    m_ui->m_subProgress->setValue(SubPosition());
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    // Closing counts as a cancel request; the ignored event keeps the dialog open.
    Cancel();
    event->ignore();
}

// These getters first flush values that Refresh held back.
QString CProgressDlg::ShownText() const { ShowValues(); return m_ui->m_text->text(); }
QString CProgressDlg::ShownSubText() const { ShowValues(); return m_ui->m_subText->text(); }
QString CProgressDlg::ShownCounter() const { ShowValues(); return m_ui->m_counter->text(); }
int CProgressDlg::ShownPosition() const { ShowValues(); return m_ui->m_progress->value(); }
int CProgressDlg::ShownSubPosition() const { ShowValues(); return m_ui->m_subProgress->value(); }
