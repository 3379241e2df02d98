/*
 * Keeps the chosen input columns twice, as the rows of c1004 and as m_aInFields, and edits both by
 * row number, so row i and entry i must stay the same column through every add, delete and move.
 * The rows of c1130 match m_aOffered in the same way. A selection change in either list runs
 * UpdateButtons. SetFromElement loads the stored values, and from then on the edit signals write
 * straight into the members that the getters return.
 */
#include "dialogs/D211_Page.h"

#include "ui_D211_Page.h"

#include "core/MessageAlert.h"
#include "core/TextUtility.h"
#include "core/UiServices.h"
#include "dialogs/EditCommands.h"
#include "model/M0102_ColumnLists.h"
#include "model/M04_TextProcess.h"

#include <QSignalBlocker>

CD211_Page::CD211_Page(const CM0102_FldFormat* fields, std::function<void()> proposeName, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D211_Page>()), m_proposeName(std::move(proposeName))
{
    m_ui->setupUi(this);
    BuildFieldList(fields);
    m_ui->c1130->addItems(m_aOffered);
    m_pCommands = new CEditCommands(this, [this] { return m_ui->c1221; });
    m_pCommands->AddEditor(m_ui->c1221);
    connect(m_ui->c1130, &QListWidget::itemSelectionChanged, this, &CD211_Page::UpdateButtons);
    connect(m_ui->c1004, &QListWidget::itemSelectionChanged, this, &CD211_Page::UpdateButtons);
    connect(m_ui->c1130, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_ui->c1130->selectedItems().size() == 1)
            AddSelected();
    });
    connect(m_ui->c1220, &QPushButton::clicked, this, &CD211_Page::AddSelected);
    connect(m_ui->c1133, &QPushButton::clicked, this, &CD211_Page::DeleteSelected);
    connect(m_ui->c1135, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_ui->c1136, &QPushButton::clicked, this, [this] { MoveSelected(+1); });
    connect(m_ui->c1221, &QPlainTextEdit::textChanged, this, [this] {
        m_strDelimiter = ReplaceLineBreaks(m_ui->c1221->GetStyleBunText(false), QStringLiteral("\r\n"));
    });
    // clicked comes from the user only, so the setChecked call in SetFromElement does not write
    // back through this handler.
    connect(m_ui->c1222, &QCheckBox::clicked, this, [this](bool on) { m_nWDelimiter = on ? 1 : 0; });
    Refit();
    UpdateButtons();
}

CD211_Page::~CD211_Page() = default;

void CD211_Page::BuildFieldList(const CM0102_FldFormat* fields)
{
    m_aOffered.clear();
    if (fields != nullptr)
        for (const CM010201_Order* order : CM0102_ColumnLists::ByUseOrder(fields->m_aOrder))
            m_aOffered.append(order->GetName());
    // mid(2) leaves out the first two pseudo names. With null fields, what remains is the whole
    // offered list.
    m_aOffered.append(CM04_TextProcess::PseudoFieldNames().mid(2)); // the five intermediate-file names
}

void CD211_Page::SetFromElement(int num, const QString& delimiter, short wDelimiter, const QStringList& inFields)
{
    m_nNum = num;
    m_nWDelimiter = wDelimiter;
    m_aInFields = inFields;
    m_ui->c1221->SetStyleBunText(ReplaceLineBreaks(delimiter, QStringLiteral("\r")));
    // Stored after the editor is filled: a textChanged from SetStyleBunText would otherwise leave
    // the editor's version of the text here instead of the delimiter as given.
    m_strDelimiter = delimiter;
    m_ui->c1222->setChecked(wDelimiter == 1);
    FillChosen();
}

void CD211_Page::FillChosen()
{
    m_ui->c1004->clear();
    m_ui->c1004->addItems(m_aInFields);
    Refit();
    UpdateButtons();
}

void CD211_Page::Refit()
{
    m_ui->c1130->AdjustHorizontalExtent();
    m_ui->c1004->AdjustHorizontalExtent();
}

void CD211_Page::UpdateButtons()
{
    const QList<QListWidgetItem*> chosen = m_ui->c1004->selectedItems();
    // -1 unless exactly one entry is selected, which switches both move buttons off. With three
    // entries and row 2 selected, moving up is allowed (2 > 0) and moving down is not (2 < 2
    // fails).
    const int row = chosen.size() == 1 ? m_ui->c1004->row(chosen.first()) : -1;
    m_ui->c1220->setEnabled(!m_ui->c1130->selectedItems().isEmpty());
    m_ui->c1133->setEnabled(!chosen.isEmpty());
    m_ui->c1135->setEnabled(row > 0);
    m_ui->c1136->setEnabled(row >= 0 && row < m_ui->c1004->count() - 1);
    const bool several = m_ui->c1004->count() > 1;
    m_ui->c1221->setEnabled(several); // disabled, they keep their contents
    m_ui->c1222->setEnabled(several);
}

void CD211_Page::AddSelected()
{
    m_ui->c1220->setEnabled(false);
    // Goes through the rows from the top, so columns are appended in offered order whatever order
    // they were clicked in. Nothing looks for duplicates.
    for (int i = 0; i < m_ui->c1130->count(); ++i) {
        if (m_ui->c1130->item(i)->isSelected()) {
            m_aInFields.append(m_aOffered[i]);
            m_ui->c1004->addItem(m_aOffered[i]);
        }
    }
    Refit();
    if (m_proposeName)
        m_proposeName();
    UpdateButtons();
}

void CD211_Page::DeleteSelected()
{
    m_ui->c1133->setEnabled(false);
    // Removes the lowest selected row and asks for the selection again, since rows move up after
    // each removal and the old list still holds the deleted item. With rows 0 and 2 selected, row
    // 0 goes first and the other is then found at row 1. Removing by row rather than by name keeps
    // the second copy of a column chosen twice.
    for (QList<QListWidgetItem*> chosen = m_ui->c1004->selectedItems(); !chosen.isEmpty();
         chosen = m_ui->c1004->selectedItems()) {
        int first = m_ui->c1004->count();
        for (QListWidgetItem* item : chosen)
            first = qMin(first, m_ui->c1004->row(item));
        delete m_ui->c1004->takeItem(first);
        m_aInFields.removeAt(first);
    }
    Refit();
    UpdateButtons();
}

// The step has to be -1 or +1: the list takes the item out and reinserts it, while m_aInFields
// swaps two entries, and the two agree only for neighbours.
void CD211_Page::MoveSelected(int step)
{
    const QList<QListWidgetItem*> chosen = m_ui->c1004->selectedItems();
    if (chosen.size() != 1)
        return;
    const int row = m_ui->c1004->row(chosen.first());
    const int target = row + step;
    if (target < 0 || target >= m_ui->c1004->count())
        return;
    QListWidgetItem* item = m_ui->c1004->takeItem(row);
    m_ui->c1004->insertItem(target, item);
    m_aInFields.swapItemsAt(row, target);
    // The moved item is selected again so that repeated clicks carry the same column further.
    m_ui->c1004->clearSelection();
    m_ui->c1004->setCurrentItem(item);
    item->setSelected(true);
    UpdateButtons();
}

void CD211_Page::SelectInputField(const QString& name)
{
    const int found = int(m_aOffered.indexOf(name));
    if (found < 0)
        return;
    // Clears the selection first, because AddSelected adds every selected row and would take the
    // user's earlier selection along.
    m_ui->c1130->clearSelection();
    m_ui->c1130->item(found)->setSelected(true);
    AddSelected();
}

bool CD211_Page::CanLeave()
{
    if (!m_aInFields.isEmpty())
        return true;
    CMessageAlert(nullptr, 172, 171, MessageType::kError);
    return false;
}
