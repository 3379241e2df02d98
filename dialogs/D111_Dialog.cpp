/*
 * Reads a workbook's sheet names while the dialog is being built and offers them in a combo box. A
 * failed read is only noted in a flag there, and showEvent reports it once the dialog is visible.
 */
#include "dialogs/D111_Dialog.h"

#include "core/ExcelCommandProc.h"
#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "ui_D111_Dialog.h"

#include <QTimer>

CD111_Dialog::CD111_Dialog(QWidget* parent, const QString& bookPath)
    : QDialog(parent), m_ui(std::make_unique<Ui::D111_Dialog>()), m_strBookPath(bookPath)
{
    m_ui->setupUi(this);
    m_ui->c1034->SetPathName(bookPath);
    m_ui->c1035->clear();
    CExcelCommandProc excel(bookPath);
    if (excel.GetSheetNames() != 0 || excel.GetSheetNameList().isEmpty()) {
        m_bNoSheets = true;
    } else {
        m_ui->c1035->addItems(excel.GetSheetNameList());
        // Has to follow addItems, since the width is measured from the entries present.
        m_ui->c1035->AdjustDroppedWidth();
        m_ui->c1035->setCurrentIndex(0);
    }
    connect(m_ui->c1, &QPushButton::clicked, this, &CD111_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD111_Dialog::reject);
}

CD111_Dialog::~CD111_Dialog() = default;

void CD111_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_bNoSheets)
        return;
    // Cleared before the message, so a further show event does not report the failure again.
    m_bNoSheets = false;
    // The message over the dialog, which then closes by itself once it is up.
    CMessageAlert(this, 168, 167, MessageType::kError, m_strBookPath);
    // The click waits for the event loop, so the dialog is not closed from inside its own show
    // event; it ends through reject.
    QTimer::singleShot(0, m_ui->c2, &QPushButton::click);
}

void CD111_Dialog::accept()
{
    // An empty combo box has index -1, which leaves the sheet name empty.
    if (m_ui->c1035->currentIndex() >= 0)
        m_strSheetName = m_ui->c1035->currentText();
    done(1);
}
