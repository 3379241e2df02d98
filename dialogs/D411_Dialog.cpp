/*
 * Edits one sort key: a column name, a direction and a list of conversion tables. While the dialog
 * is open, name and order live in m_values, but the tables are moved into the
 * CConvTableListEditor, which works on them in its grid. TakeValues joins the two parts again.
 * Edit wraps the whole round trip of moving the values in, running the dialog and moving them
 * back.
 */
#include "dialogs/D411_Dialog.h"

#include "ui_D411_Dialog.h"

#include "dialogs/ConvTableListEditor.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"

CD411_Dialog::CD411_Dialog(const CKSX& document, CSortKeyDialogValues values, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::D411_Dialog>()), m_values(std::move(values))
{
    m_ui->setupUi(this);
    const CConvTableListEditor::Controls controls{m_ui->c1312, m_ui->c1135, m_ui->c1136, m_ui->c1133,
                                                  m_ui->c1220, m_ui->c1033, m_ui->c1236};
    m_pEditor = new CConvTableListEditor(
        controls, [] { return std::make_unique<CM030101_ConversionTable>(nullptr); }, &document, this);
    m_pEditor->SetAddSubFolder(QStringLiteral("ソート用"));
    // The editor's entries have another pointer type, so each table is moved over singly. That
    // leaves null pointers in m_values.tables, which is why the list is cleared afterwards.
    CConvTableListEditor::Entries entries;
    for (auto& table : m_values.tables)
        entries.push_back(std::move(table));
    m_values.tables.clear();
    m_pEditor->SetEntries(std::move(entries));
    m_pEditor->FillGrid();

    // Adding the first item to an empty combo makes it current; FillColumnList below replaces that
    // selection with the stored name's index or -1.
    for (const QString& name : ColumnOrder(document))
        m_ui->c1253->addItem(name);
    m_ui->c1253->AdjustDroppedWidth();
    connect(m_ui->c1253, &QComboBox::activated, this, [this] {
        m_values.name = m_ui->c1253->currentText();
        UpdateButtons();
    });
    connect(m_ui->c1251, &QRadioButton::clicked, this, [this] { m_values.order = 0; });
    connect(m_ui->c1252, &QRadioButton::clicked, this, [this] { m_values.order = 1; });
    connect(m_ui->c1, &QPushButton::clicked, this, &CD411_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD411_Dialog::reject);
    FillColumnList();
}

CD411_Dialog::~CD411_Dialog() = default;

// The values are moved out before the run and written back whatever the result, so after a cancel
// they hold the dialog's state too. The caller must go by the returned code.
int CD411_Dialog::Edit(const CKSX& document, CSortKeyDialogValues& values, QWidget* parent)
{
    CD411_Dialog dlg(document, std::move(values), parent);
    const int result = CDialogRunner::Exec(dlg);
    values = dlg.TakeValues();
    return result;
}

QStringList CD411_Dialog::ColumnOrder(const CKSX& document)
{
    const auto& orders = document.m_pFileProcess->m_pFldFormat->m_aOrder;
    QStringList names;
    // Each pass looks for the number after the names found so far and the loop ends when a pass
    // finds none. With stored orders 2, 0, 1, 4 it takes the column numbered 1, then 2, and stops
    // because 3 is missing. Of two columns with the same number, the first stored one is taken.
    for (bool found = true; found;) {
        found = false;
        for (const auto& order : orders) {
            if (order->m_nKSX == names.size() + 1) {
                names.append(order->GetName());
                found = true;
                break;
            }
        }
    }
    return names;
}

// An order other than 1 shows as c1251, while m_values.order keeps its value until a radio button
// is clicked.
void CD411_Dialog::FillColumnList()
{
    // Case is ignored in finding the stored name; the name itself is kept as stored.
    m_ui->c1253->setCurrentIndex(m_values.name.isEmpty() ? -1 : m_ui->c1253->findText(m_values.name, Qt::MatchFixedString));
    (m_values.order == 1 ? m_ui->c1252 : m_ui->c1251)->setChecked(true);
    UpdateButtons();
}

void CD411_Dialog::UpdateButtons() { m_ui->c1->setEnabled(!m_values.name.isEmpty()); }

CSortKeyDialogValues CD411_Dialog::TakeValues()
{
    CSortKeyDialogValues values;
    values.name = m_values.name;
    values.order = m_values.order;
    for (auto& entry : m_pEditor->TakeEntries()) // the factory above makes every entry a sort table
        values.tables.emplace_back(static_cast<CM030101_ConversionTable*>(entry.release()));
    return values;
}

void CD411_Dialog::accept()
{
    if (m_values.name.isEmpty())
        return;
    m_pEditor->SaveColumnWidths();
    QDialog::accept();
}

// Column widths are saved on cancel as well as on OK; Esc and closing the window also arrive here.
void CD411_Dialog::reject()
{
    m_pEditor->SaveColumnWidths();
    QDialog::reject();
}
