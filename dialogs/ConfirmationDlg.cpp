/*
 * Carries the ask-again value through a question with three answers: the constructor reads it from
 * the element, the check box replaces the member, and Answer hands it back before the dialog
 * closes.
 */
#include "dialogs/ConfirmationDlg.h"

#include "model/M0916_ShowDialog.h"
#include "ui_ConfirmationDlg.h"

#include <QStyle>

CConfirmationDlg::CConfirmationDlg(QWidget* parent, CM0916_ShowDialog* showDialog)
    : QDialog(parent), m_ui(std::make_unique<Ui::ConfirmationDlg>()), m_pShowDialog(showDialog)
{
    m_ui->setupUi(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_ui->c1346->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    if (m_pShowDialog)
        m_nKeepAsking = m_pShowDialog->GetConfirmation();
    // Ticked means 0, cleared means 1. A box that is never clicked leaves the value read above, so
    // Answer then writes back what was there.
    connect(m_ui->c1347, &QCheckBox::clicked, this,
            [this](bool checked) { m_nKeepAsking = checked ? 0 : 1; });
    connect(m_ui->c6, &QPushButton::clicked, this, [this] { Answer(kYes); });
    connect(m_ui->c7, &QPushButton::clicked, this, [this] { Answer(kNo); });
    connect(m_ui->c2, &QPushButton::clicked, this, &CConfirmationDlg::reject);
    m_ui->c6->setDefault(true);
}

CConfirmationDlg::~CConfirmationDlg() = default;

// Writes before done, so the caller coming back from the modal run finds the element already
// updated.
void CConfirmationDlg::Answer(int result)
{
    if (m_pShowDialog)
        m_pShowDialog->SetConfirmation(m_nKeepAsking);
    done(result);
}
