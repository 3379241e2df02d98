/*
 * Shows three buttons that each end the dialog with a result code of their own. The other ways
 * out, reject() and closing the window, are led to kCancel.
 */
#include "dialogs/PTK7_Dialog.h"

#include "ui_PTK7_Dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

CPTK7_Dialog::CPTK7_Dialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::PTK7_Dialog>())
{
    m_ui->setupUi(this);
    // Buttons answer only when clicked (or by their mnemonic), never by Enter.
    for (QPushButton* b : {m_ui->buttonRetry, m_ui->buttonEnd, m_ui->buttonCancel, m_ui->buttonOk})
        b->setAutoDefault(false);
    m_ui->buttonOk->setVisible(false);
    connect(m_ui->buttonRetry, &QPushButton::clicked, this, [this] { done(kRetry); });
    connect(m_ui->buttonEnd, &QPushButton::clicked, this, [this] { done(kEndApplication); });
    connect(m_ui->buttonCancel, &QPushButton::clicked, this, [this] { done(kCancel); });
    // The hidden default "OK" does nothing.
}

CPTK7_Dialog::~CPTK7_Dialog() = default;

// Escape arrives here through QDialog; the base version would end with QDialog::Rejected instead.
void CPTK7_Dialog::reject() { done(kCancel); }

void CPTK7_Dialog::keyPressEvent(QKeyEvent* event)
{
    // Kept from QDialog, whose handler would look for a default button to press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPTK7_Dialog::closeEvent(QCloseEvent* event)
{
    // Ignored because done() hides the dialog itself and sets the result.
    event->ignore();
    done(kCancel);
}
