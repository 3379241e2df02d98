/*
 * Shows a CD311_ChoiceModel in four combo boxes and a value field and passes the user's input back
 * to it. A combo choice goes to the model by index, the model runs its cascade, and Fill then
 * copies lists, indexes and value back into the widgets. Typing in the value field takes a shorter
 * path that updates the model and the enabled states only. OK runs through accept, which asks the
 * model once more before the dialog closes.
 */
#include "dialogs/D311_Dialog.h"

#include "ui_D311_Dialog.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0102_ColumnLists.h"
#include "model/M01_FileProcess.h"

#include <QSignalBlocker>

namespace {

QStringList AllColumns(const CKSX& document)
{
    QStringList names;
    for (const auto& order : document.m_pFileProcess->m_pFldFormat->m_aOrder)
        names.append(order->GetName());
    return names;
}

// Clearing, adding and selecting can each change the current index, so the combo's signals stay
// blocked until the final index is set. An index of -1 leaves nothing selected.
void FillCombo(CComboBoxExt* combo, const QStringList& entries, int current)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(current);
    combo->AdjustDroppedWidth();
}

} // namespace

QStringList CD311_Dialog::BuildColumnOrder(const CKSX& document)
{
    QStringList names;
    for (const CM010201_Order* order : CM0102_ColumnLists::ByUseOrder(document.m_pFileProcess->m_pFldFormat->m_aOrder))
        names.append(order->GetName());
    return names;
}

// The braces fill Columns in member order: reserved name, no processed columns, used columns, all
// columns, no flow condition.
CD311_Dialog::CD311_Dialog(QWidget* parent, const CM0200_FieldItem::Texts* item, const CKSX& document,
                           const CZWTINI& ini)
    : CD311_Dialog(parent, item,
                   {ini.GetSysFldReservedNameDbRecNo(), {}, BuildColumnOrder(document), AllColumns(document), false})
{
}

CD311_Dialog::CD311_Dialog(QWidget* parent, const CM0200_FieldItem::Texts* item, CD311_ChoiceModel::Columns columns)
    : QDialog(parent), m_ui(std::make_unique<Ui::D311_Dialog>()),
      m_model(std::make_unique<CD311_ChoiceModel>(std::move(columns), item))
{
    m_ui->setupUi(this);
    connect(m_ui->c1289, &QComboBox::activated, this, [this](int i) { m_model->ChooseColumn(i), Fill(); });
    connect(m_ui->c1290, &QComboBox::activated, this, [this](int i) { m_model->ChooseTarget(i), Fill(); });
    connect(m_ui->c1291, &QComboBox::activated, this, [this](int i) { m_model->ChooseObject(i), Fill(); });
    connect(m_ui->c1292, &QComboBox::activated, this, [this](int i) { m_model->ChooseMethod(i), Fill(); });
    // textEdited is not emitted by setText, so Fill can write the value without it coming back
    // here as user input.
    connect(m_ui->c1351, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model->SetValue(text);
        UpdateControls();
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &CD311_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD311_Dialog::reject);
    Fill();
}

CD311_Dialog::~CD311_Dialog() = default;

void CD311_Dialog::Fill()
{
    FillCombo(m_ui->c1289, m_model->ColumnList(), m_model->ColumnIndex());
    FillCombo(m_ui->c1290, m_model->TargetList(), m_model->TargetIndex());
    FillCombo(m_ui->c1291, m_model->ObjectList(), m_model->ObjectIndex());
    FillCombo(m_ui->c1292, m_model->MethodList(), m_model->MethodIndex());
    // Setting an equal text again would move the caret to the end, so the field is written only
    // when it differs.
    if (m_ui->c1351->text() != m_model->Value())
        m_ui->c1351->setText(m_model->Value());
    UpdateControls();
}

void CD311_Dialog::UpdateControls()
{
    m_ui->c1351->setEnabled(m_model->IsValueEnabled());
    m_ui->c1->setEnabled(m_model->IsOkEnabled());
}

void CD311_Dialog::accept()
{
    // accept is public and can be reached without the button, so a disabled OK button alone would
    // not stop it.
    if (!m_model->IsOkEnabled())
        return;
    if (const int message = m_model->CheckOk(); message != 0) {
        CMessageAlert(this, message, 337, MessageType::kError);
        m_ui->c1351->setFocus();
        return;
    }
    QDialog::accept();
}
