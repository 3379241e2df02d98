/*
 * Keeps the grid and the derived class's working list in step: a handler changes the list first
 * through the virtual methods, then the matching grid row, and then emits the signals. Row 0 holds
 * the headings, so a row number is always one more than the list index. The selection decides what
 * the buttons act on and where new conditions go. Handlers disable their button before a dialog or
 * question opens and count on the view answering Updated() with UpdateButtons() to enable it
 * again.
 */
#include "views/ConditionListEditor.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "model/M00_ClipboardCopy.h"
#include "views/GridCtrl.h"

#include <QPushButton>

// The controls must exist already, since their signals are connected here. None of the pure
// virtual methods may be called yet, because the derived list is not constructed; BuildGrid()
// fills the grid later.
CConditionListEditor::CConditionListEditor(QWidget* view, const Controls& controls, int deleteTextId, int captionId,
                                           DialogFunction dialog, std::function<QStringList()> knownColumns)
    : QObject(view),
      m_pView(view),
      m_controls(controls),
      m_nDeleteTextId(deleteTextId),
      m_nCaptionId(captionId),
      m_dialog(std::move(dialog)),
      m_knownColumns(std::move(knownColumns))
{
    connect(Grid(), &CGridCtrl::SelChange, this, &CConditionListEditor::Updated);
    // A double click on any cell of a condition's row, its No included, changes that condition.
    connect(Grid(), &CGridCtrl::DblClick, this, [this](int row, int) {
        if (row < 1)
            return;
        // OnChange() works on the first selected row, so the clicked row has to be the selection.
        Grid()->SelectOnlyRow(row);
        OnChange();
    });
    connect(m_controls.deleteButton, &QPushButton::clicked, this, &CConditionListEditor::OnDelete);
    connect(m_controls.addButton, &QPushButton::clicked, this, &CConditionListEditor::OnAdd);
    connect(m_controls.changeButton, &QPushButton::clicked, this, &CConditionListEditor::OnChange);
}

CConditionListEditor::~CConditionListEditor() = default;

// OnChange() splits this text at the tabs and reads parts 1 to 4, so the order and number of parts
// must match the grid's columns.
QString CConditionListEditor::RowText(int row, const CM0200_FieldItem& field)
{
    const QString label = field.GetObject2Label();
    const bool withValue = label == CM0200_FieldItem::kLabelString || label == CM0200_FieldItem::kLabelCharSet ||
                           label == CM0200_FieldItem::kLabelNumber;
    const QString target = withValue ? field.GetObject2Value() + label : label;
    return QStringList{QString::number(row), field.GetName(), field.GetObject1(), target, field.GetRelationalOperator()}
        .join(u'\t');
}

void CConditionListEditor::BuildGrid(const std::function<bool(CGridCtrl&)>& restoreWidths)
{
    CGridCtrl* grid = Grid();
    grid->SetRedraw(false);
    grid->SetSelectionMode(CGridCtrl::kSelectRows);
    grid->SetCols(5);
    // Only the heading row is kept, so a rebuild does not append behind the rows of the previous
    // one.
    grid->SetRows(1);
    grid->SetFixedCols(1);
    const QStringList titles = {"No", "列　名", "対　象", "比較先", "比較方法"};
    for (int c = 0; c < 5; ++c) {
        grid->SetCellAlignment(0, c, CGridCtrl::kCenter);
        grid->SetTextMatrix(0, c, titles[c]);
    }
    if (!restoreWidths(*grid)) {
        // Without saved widths, sample texts measured in the grid's font set the sizes, so they
        // follow the font.
        grid->SetSharedWidths(grid->fontMetrics().horizontalAdvance(QStringLiteral("No.00")),
                              grid->fontMetrics().horizontalAdvance(QStringLiteral("【特定文字列】0000")));
    }
    for (int k = 0; k < Count(); ++k)
        grid->AddItem(RowText(k + 1, At(k)));
    grid->SetRedraw(true);
    Renumber();
}

void CConditionListEditor::Renumber()
{
    for (int r = 1; r < Grid()->GetRows(); ++r)
        Grid()->SetTextMatrix(r, 0, QString::number(r));
}

// Gives 0 both for no selection and for the heading row, so callers test for more than 0. Relies
// on the selected rows being in ascending order.
int CConditionListEditor::FirstSelected() const
{
    const QList<int> rows = Grid()->GetSelectedRows();
    return rows.isEmpty() ? 0 : rows.first();
}

bool CConditionListEditor::HasSelectedCondition() const { return FirstSelected() > 0; }

void CConditionListEditor::UpdateButtons()
{
    const int selected = Grid()->GetSelectedRowCount();
    const int first = FirstSelected();
    m_controls.deleteButton->setEnabled(selected > 0 && first > 0);
    // Adding is also allowed with nothing selected; the condition then goes to the end.
    m_controls.addButton->setEnabled(selected <= 1);
    m_controls.changeButton->setEnabled(selected == 1 && first > 0);
}

// With three conditions, selected row 2 gives index 2, just behind element 1; no selection gives
// 3, the end. The minimum keeps the index within the list.
int CConditionListEditor::InsertIndex() const
{
    const int first = FirstSelected();
    return first > 0 ? qMin(first, Count()) : Count();
}

// The condition must already be in the working list, because the row text is read from there.
void CConditionListEditor::ShowInserted(int index)
{
    CGridCtrl* grid = Grid();
    const int first = FirstSelected();
    const int row = index + 1;
    // With a heading and three conditions the grid has 4 rows; index 3 gives row 4, which does not
    // exist yet, so -1 appends it.
    grid->AddItem(RowText(row, At(index)), row < grid->GetRows() ? row : -1);
    if (first > 0)
        grid->SetIsSelected(first, false);
    // The next InsertIndex() follows this selection, so several pasted conditions keep their
    // order: after row 2 they land in rows 3, 4 and 5.
    grid->SetIsSelected(row, true);
    grid->SetRow(row);
    grid->ShowCell(row, 1);
    Renumber();
}

void CConditionListEditor::OnAdd()
{
    m_controls.addButton->setEnabled(false);
    CM0200_FieldItem::Texts texts;
    if (m_dialog(nullptr, texts)) {
        const int index = InsertIndex();
        InsertNew(index, texts);
        ShowInserted(index);
        emit Edited();
    }
    // Emitted after a cancelled dialog too, otherwise the add button would stay disabled.
    emit Updated();
}

void CConditionListEditor::OnChange()
{
    const int row = FirstSelected();
    // A double click gets here without the change button, so the row is checked again.
    if (row < 1 || row > Count())
        return;
    m_controls.changeButton->setEnabled(false);
    const CM0200_FieldItem& field = At(row - 1);
    const CM0200_FieldItem::Texts current{field.GetName(), field.GetObject1(), field.GetObject2Label(),
                                          field.GetObject2Value(), field.GetRelationalOperator()};
    CM0200_FieldItem::Texts texts;
    if (m_dialog(&current, texts)) {
        ChangeAt(row - 1, texts);
        // Read back from the changed item, so the grid shows what the list now holds. Column 0
        // keeps its number.
        const QStringList cells = RowText(row, At(row - 1)).split(u'\t');
        for (int c = 1; c < 5; ++c)
            Grid()->SetTextMatrix(row, c, cells[c]);
        emit Edited();
    }
    emit Updated();
}

void CConditionListEditor::OnDelete()
{
    const QList<int> rows = Grid()->GetSelectedRows();
    if (rows.isEmpty() || rows.first() < 1)
        return;
    m_controls.deleteButton->setEnabled(false);
    int answer = 0;
    if (rows.size() < 2) {
        const CM0200_FieldItem& f = At(rows.first() - 1);
        answer = CMessageAlert(m_pView->window(), m_nDeleteTextId, m_nCaptionId, MessageType::kYesNo,
                               f.GetName() + f.GetObject1() + f.GetObject2Label() + f.GetRelationalOperator())
                     .m_nResult;
    } else {
        answer = CMessageAlert(m_pView->window(), 191, m_nCaptionId, MessageType::kYesNo, QString::number(rows.size())).m_nResult;
    }
    if (answer == MessageAnswer::kYes) {
        // Goes from the bottom up so that the remaining row numbers stay valid: with rows 2 and 4,
        // removing 2 first would move row 4 to 3.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            EraseAt(*it - 1);
            Grid()->RemoveItem(*it);
        }
        Renumber();
        emit Edited();
    }
    emit Updated();
}

// Stops at the first unknown name, so one message appears however many there are. An empty list
// passes.
int CConditionListEditor::CheckColumns()
{
    const QStringList known = KnownColumns();
    for (int k = 0; k < Count(); ++k) {
        if (!known.contains(At(k).GetName())) {
            CMessageAlert(m_pView->window(), 390, 389, MessageType::kWarning);
            return 1;
        }
    }
    return 0;
}

void CConditionListEditor::Copy()
{
    // Remembers row numbers, not conditions; BeforePaste() uses them to place the copies.
    m_aCopiedRows = Grid()->GetSelectedRows();
    CopyRows(m_aCopiedRows);
}

void CConditionListEditor::BeforePaste()
{
    Grid()->SetRedraw(false);
    // With remembered rows 1, 2 and 4 this deselects 1 and 2, and the copies go in after row 4.
    for (int k = 0; k + 1 < m_aCopiedRows.size(); ++k)
        Grid()->SetIsSelected(m_aCopiedRows[k], false); // a row deleted since the copy is skipped
}

void CConditionListEditor::Paste()
{
    // PasteCopies() returns false before BeforePaste() has switched redrawing off, so nothing
    // needs restoring here.
    if (!PasteCopies())
        return;
    Grid()->SetRedraw(true);
    emit Edited(); // also when the copy held no condition
    emit Updated();
}

void CConditionListEditor::ClickDelete()
{
    if (m_controls.deleteButton->isEnabled())
        m_controls.deleteButton->click();
}
