/*
 * Lets the user move columns in and out of use and guards the OK button. The list in use at
 * opening is kept apart from the one being edited, and OnOk compares the two to find the columns
 * the output table would lose.
 */
#include "dialogs/D112_Dialog.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "model/M010201_Order.h"
#include "ui_D112_Dialog.h"

CD112_Dialog::CD112_Dialog(QWidget* parent, const CColumnUseLists::List& all, const CColumnUseLists::List& available,
                           const CColumnUseLists::List& used)
    : CColumnUseDialog(parent, CColumnUseLists(CColumnUseLists::kUse, all, available, used)),
      m_ui(std::make_unique<Ui::D112_Dialog>()), m_aUsedAtStart(used)
{
    m_ui->setupUi(this);
    Bind(m_ui->c1129, m_ui->c1130);
    connect(m_ui->c1, &QPushButton::clicked, this, &CD112_Dialog::OnOk);
    connect(m_ui->c2, &QPushButton::clicked, this, [this] { done(2); });
}

CD112_Dialog::~CD112_Dialog() = default;

void CD112_Dialog::OnOk()
{
    QStringList lost;
    for (const CM010201_Order* column : m_aUsedAtStart) {
        const QString& name = column->GetName();
        // Columns are compared by pointer, so one taken out and put back is not lost. A name
        // shared by two lost columns is listed once.
        if (!GetUsed().contains(column) && m_aTableColumns.contains(name) && !lost.contains(name))
            lost.append(name);
    }
    // With nothing lost the question is skipped and OK closes at once.
    if (!lost.isEmpty()
        && CMessageAlert(this, 1081, 1080, MessageType::kYesNo, lost.join(QStringLiteral("\r\n"))).m_nResult
               != MessageAnswer::kYes)
        return;
    done(1);
}
