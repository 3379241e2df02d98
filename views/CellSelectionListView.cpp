/*
 * Keeps a list of picked cells beside the grid's own selection, works out from it which rows are
 * fully picked, and colours the cells to match. Mouse input arrives by two paths, grid signals for
 * the scrolling cells and the event filter for the fixed ones, and both lead to OnPress and
 * OnRelease; keys go through OnKeyMove. Data rows count from 1 in the grid but from 0 in the
 * working list and the grid's model. The order of updates matters: first the cells, then
 * RebuildSelectedRows, then UpdateButtons.
 */
#include "views/CellSelectionListView.h"

#include <QAbstractButton>

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "views/GridCtrl.h"

#include <algorithm>

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

CCellSelectionListView::CCellSelectionListView(EFormView kind, const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(kind, context, parent)
{
}

CCellSelectionListView::~CCellSelectionListView() = default;

void CCellSelectionListView::AttachGrid(CGridCtrl* grid)
{
    m_pGrid = grid;
    grid->SetSelectionMode(CGridCtrl::kSelectCells);
    // The grid itself is watched for Ctrl+C, its viewport to hold back the other mouse buttons,
    // and the fixed cells' viewport because their clicks are handled entirely in eventFilter.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->FixedView()->viewport()->installEventFilter(this);
    // The scrolling cells get the user's own events, so the toolkit tells a double click itself;
    // the view acts once the grid has.
    connect(grid, &CGridCtrl::MouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        if (button == Qt::LeftButton)
            OnPress(modifiers);
    });
    connect(grid, &CGridCtrl::MouseUp, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button == Qt::LeftButton)
            OnRelease();
    });
    connect(grid, &CGridCtrl::KeyMove, this, &CCellSelectionListView::OnKeyMove);
    connect(grid, &CGridCtrl::DblClick, this, [this](int row, int) {
        if (row < 1)
            return;
        OnRelease(); // the double-clicked cell is the view's selection, whatever came before
        OnGridDblClick(row);
    });
}

int CCellSelectionListView::FirstSelectableCol() const { return m_pGrid->GetFixedCols(); }
int CCellSelectionListView::LastCol() const { return m_pGrid->GetCols() - 1; }
// Row 0 is not a data row, so this is also the highest data row number: a grid of 4 rows has data
// rows 1 to 3.
int CCellSelectionListView::DataRowCount() const { return m_pGrid->GetRows() - 1; }

void CCellSelectionListView::AddSelectedCell(int row, int col)
{
    // A cell is listed once however often a range covers it; a double click on fixed cells, for
    // example, runs OnRelease again over the same range.
    if (IsCellSelected(row, col))
        return;
    m_aCellRows.append(row);
    m_aCellCols.append(col);
}

bool CCellSelectionListView::IsCellSelected(int row, int col) const
{
    for (int i = 0; i < m_aCellRows.size(); ++i) {
        if (m_aCellRows[i] == row && m_aCellCols[i] == col)
            return true;
    }
    return false;
}

// Empties the view's lists only; the grid's own selection and the cell colours stay as they are.
void CCellSelectionListView::ClearSelection()
{
    m_aCellRows.clear();
    m_aCellCols.clear();
    m_aSelectedRows.clear();
}

// Walks the rows from the top, so the result is ascending whatever the order of picking, which
// RemoveSelectedRows relies on. With selectable columns 1 to 3, cells (2,1) and (2,2) do not
// select row 2 until (2,3) is listed too.
void CCellSelectionListView::RebuildSelectedRows()
{
    m_aSelectedRows.clear();
    const int first = FirstSelectableCol();
    const int last = LastCol();
    // With no selectable column the inner loop would never run and every data row would count as
    // selected.
    if (first > last)
        return;
    for (int r = 1; r <= DataRowCount(); ++r) {
        bool all = true;
        for (int c = first; c <= last && all; ++c)
            all = IsCellSelected(r, c);
        if (all)
            m_aSelectedRows.append(r);
    }
}

// The rows are ascending, so the one kept is the lowest on the grid. The cell lists are untouched,
// and a later RebuildSelectedRows on the same cells brings the other rows back.
void CCellSelectionListView::KeepLastSelectedRow()
{
    if (m_aSelectedRows.size() > 1)
        m_aSelectedRows = {m_aSelectedRows.last()};
}

void CCellSelectionListView::AddGridRange()
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!m_pGrid->GetSelectedRange(top, left, bottom, right))
        return;
    // A range that touches row 0 or column 0 is dropped whole. One that starts in a later fixed
    // column is only cut: with two fixed columns, columns 1 to 3 become 2 to 3.
    if (top < 1 || left < 1 || bottom < 1 || right < 1)
        return;
    for (int r = top; r <= bottom; ++r) {
        for (int c = std::max(left, FirstSelectableCol()); c <= right; ++c)
            AddSelectedCell(r, c);
    }
}

// The selected rows are stale after this until RebuildSelectedRows runs.
void CCellSelectionListView::SelectionFromGrid()
{
    m_aCellRows.clear();
    m_aCellCols.clear();
    AddGridRange();
}

void CCellSelectionListView::PaintCells(int row1, int col1, int row2, int col2, bool selected)
{
    const QPalette& palette = m_pGrid->palette();
    m_pGrid->SetCellBackColor(row1, col1, row2, col2, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    m_pGrid->SetCellForeColor(row1, col1, row2, col2,
                              palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
}

void CCellSelectionListView::PaintAllNormal()
{
    if (DataRowCount() >= 1 && FirstSelectableCol() <= LastCol())
        PaintCells(1, FirstSelectableCol(), DataRowCount(), LastCol(), false);
}

void CCellSelectionListView::PaintSelectedCells()
{
    for (int i = 0; i < m_aCellRows.size(); ++i)
        PaintCells(m_aCellRows[i], m_aCellCols[i], m_aCellRows[i], m_aCellCols[i], true);
}

// Changes the grid's selection, the colours and the anchor, but not the view's lists; callers
// follow it with SelectionFromGrid and RebuildSelectedRows. A row outside the data rows changes
// nothing.
void CCellSelectionListView::SelectRow(int row)
{
    if (row < 1 || row > DataRowCount())
        return;
    m_pGrid->SetRedraw(false);
    PaintAllNormal();
    m_pGrid->SetRow(row);
    m_pGrid->SetCol(FirstSelectableCol());
    m_pGrid->SetSelectionEnd(row, LastCol());
    PaintCells(row, FirstSelectableCol(), row, LastCol(), true);
    m_pGrid->SetRedraw(true);
    m_nAnchorRow = row;
}

void CCellSelectionListView::Renumber()
{
    for (int r = 1; r <= DataRowCount(); ++r)
        m_pGrid->SetTextMatrix(r, 0, QString::number(r));
}

void CCellSelectionListView::SetCopyParts()
{
    // One complete row is enough to set every flag, even if other rows have only some cells
    // picked.
    if (!m_aSelectedRows.isEmpty()) {
        m_aPartFlags.fill(1);
        return;
    }
    m_aPartFlags.fill(0);
    for (const int col : m_aCellCols) {
        const int part = col - FirstSelectableCol();
        // Keeps the index inside the array; a column past the last part has no flag. With column 1
        // as the first selectable one, cells in columns 1 and 3 give the flags 1, 0, 1.
        if (part >= 0 && part < kParts)
            m_aPartFlags[size_t(part)] = 1;
    }
}

void CCellSelectionListView::MoveSelectedRow(int delta)
{
    if (m_aSelectedRows.isEmpty())
        return;
    // With several rows selected only the topmost one moves, and at the edge of the list nothing
    // happens.
    const int row = m_aSelectedRows.first();
    const int other = row + delta;
    if (other < 1 || other > DataRowCount())
        return;
    m_pGrid->SetRedraw(false);
    // Starts at column 1 because the numbers in column 0 belong to the position, not to the entry.
    for (int c = 1; c <= LastCol(); ++c) {
        const QString text = m_pGrid->GetTextMatrix(row, c);
        m_pGrid->SetTextMatrix(row, c, m_pGrid->GetTextMatrix(other, c));
        m_pGrid->SetTextMatrix(other, c, text);
    }
    m_pGrid->SetRedraw(true);
    SelectRow(other);
    // Moving row 3 up swaps entries 2 and 1.
    SwapEntries(row - 1, other - 1);
    SelectionFromGrid();
    RebuildSelectedRows();
    SetModified(true);
}

void CCellSelectionListView::RemoveSelectedRows()
{
    const QList<int> rows = m_aSelectedRows;
    if (rows.isEmpty())
        return;
    // Taken before anything is removed; the choice of the next row below needs the old count.
    const int count = DataRowCount();
    // Going from the last row to the first keeps the smaller indexes valid while entries
    // disappear; the grid rows below need the same order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        RemoveEntry(*it - 1);
    m_pGrid->SetRedraw(false);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_pGrid->RemoveItem(*it);
    m_pGrid->SetRedraw(true);
    const int last = rows.last();
    // Removing rows 2 and 4 of 5 gives 5 - 2 = 3, where old row 5 now stands. Removing 4 and 5
    // gives 5 - 2 = 3, the new last row. The result is 0 only when no row is left.
    const int target = (last < count ? last + 1 : last) - int(rows.size());
    if (target >= 1) {
        SelectRow(target);
    } else {
        m_pGrid->clearSelection();
        m_pGrid->SetRow(-1);
    }
    Renumber();
    SelectionFromGrid();
    RebuildSelectedRows();
    SetModified(true);
}

// Drops or keeps the earlier cells and shows the pressed one, but lists nothing new: OnRelease
// does that, and until then the selected rows are still the former ones.
void CCellSelectionListView::OnPress(Qt::KeyboardModifiers modifiers)
{
    m_nAnchorRow = m_pGrid->GetRow();
    m_pGrid->SetRedraw(false);
    // An exact comparison, so Ctrl together with Shift starts a new selection like a plain press.
    if (modifiers == Qt::ControlModifier) {
        PaintSelectedCells();
    } else {
        PaintAllNormal();
        m_aCellRows.clear();
        m_aCellCols.clear();
    }
    if (m_pGrid->selectionModel()->isSelected(m_pGrid->currentIndex()))
        PaintCells(m_pGrid->GetRow(), m_pGrid->GetCol(), m_pGrid->GetRow(), m_pGrid->GetCol(), true);
    m_pGrid->SetRedraw(true);
}

void CCellSelectionListView::OnRelease()
{
    // Adds to the list instead of replacing it, which lets Ctrl clicks accumulate; OnPress has
    // already emptied it for other presses.
    AddGridRange();
    RebuildSelectedRows();
    UpdateButtons();
}

void CCellSelectionListView::OnKeyMove(Qt::KeyboardModifiers modifiers)
{
    const int row = m_pGrid->GetRow();
    const int first = FirstSelectableCol(), last = LastCol();
    if (row < 1 || first > last)
        return;
    // Without Shift, or when the anchor no longer names a data row, the selection starts afresh
    // here. With anchor 2, Shift moves to row 4 select 2 to 4, and going on to row 1 selects 1 to
    // 2.
    if (!(modifiers & Qt::ShiftModifier) || m_nAnchorRow < 1 || m_nAnchorRow > DataRowCount())
        m_nAnchorRow = row;
    const int top = std::min(m_nAnchorRow, row), bottom = std::max(m_nAnchorRow, row);
    m_pGrid->SetRedraw(false);
    PaintAllNormal();
    // The current cell stays where the key put it, so the next Shift move goes on from there.
    const QAbstractItemModel* model = m_pGrid->model();
    // The model's rows lack the grid's row 0, hence the - 1; its columns have the same numbers as
    // the grid's.
    m_pGrid->selectionModel()->select(QItemSelection(model->index(top - 1, first), model->index(bottom - 1, last)),
                                      QItemSelectionModel::ClearAndSelect);
    PaintCells(top, first, bottom, last, true);
    m_pGrid->SetRedraw(true);
    // Replaces the whole list, so cells gathered by earlier Ctrl clicks are dropped.
    SelectionFromGrid();
    RebuildSelectedRows();
    UpdateButtons();
}

bool CCellSelectionListView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pGrid == nullptr)
        return CFormViewBase::eventFilter(watched, event);
    // The view's copy is the frame's command; with nothing to copy, Ctrl+C does nothing here.
    if (watched == m_pGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        return true;
    QTableView* fixed = m_pGrid->FixedView();
    const bool onGrid = watched == m_pGrid->viewport();
    const bool onFixed = watched == fixed->viewport();
    const QEvent::Type type = event->type();
    if ((!onGrid && !onFixed) ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return CFormViewBase::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Returning true stops the event before the viewport sees it.
    if (mouse->button() != Qt::LeftButton)
        return true;
    if (onGrid)
        return false; // the grid's own; MouseDown, MouseUp and DblClick follow
    // A row's fixed cells stand for the row: they pick its selectable cells.
    const int row = fixed->rowAt(mouse->position().toPoint().y()) + 1;
    // rowAt gives -1 where there is no row, which the + 1 turns into 0.
    if (row < 1)
        return true;
    if (type == QEvent::MouseButtonPress) {
        m_pGrid->setFocus(Qt::MouseFocusReason);
        // The row must be current before OnPress, which takes the anchor from it. OnPress colours
        // at most the current cell, so the rest of the row is painted afterwards.
        m_pGrid->SetRow(row);
        m_pGrid->SetCol(FirstSelectableCol());
        m_pGrid->SetSelectionEnd(row, LastCol());
        OnPress(mouse->modifiers());
        PaintCells(row, FirstSelectableCol(), row, LastCol(), true);
    } else {
        OnRelease(); // on a double click too: the row's cells are the view's selection
        if (type == QEvent::MouseButtonDblClick)
            OnGridDblClick(row);
    }
    return true;
}

void CCellSelectionListView::SetRowCells(int row, const QStringList& cells)
{
    m_pGrid->SetRedraw(false);
    // Entry 0 of the cells is skipped. Surplus cells are ignored and columns without a cell keep
    // their text: 5 cells in a grid of 4 columns fill columns 1 to 3.
    for (int c = 1; c < std::min(int(cells.size()), m_pGrid->GetCols()); ++c)
        m_pGrid->SetTextMatrix(row, c, cells[c]);
    m_pGrid->SetRedraw(true);
}

int CCellSelectionListView::AskDelete(int one, int caption, const QString& name)
{
    if (m_aSelectedRows.size() == 1)
        return CMessageAlert(DialogParent(), one, caption, MessageType::kYesNo, name).m_nResult;
    return CMessageAlert(DialogParent(), 191, caption, MessageType::kYesNo, QString::number(m_aSelectedRows.size()))
        .m_nResult;
}

namespace {
constexpr int kCopy = 57634, kPaste = 57637, kDelete = 32836;
} // namespace

bool CCellSelectionListView::HandlesCommand(int id) const { return id == kCopy || id == kPaste || id == kDelete; }

bool CCellSelectionListView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    switch (id) {
    case kPaste:
        return true;
    case kCopy:
        if (!m_aSelectedRows.isEmpty())
            return true;
        // True when all picked cells share the first one's row: rows 3, 3, 3 pass and 3, 3, 4 do
        // not. The empty check must come first, as first() needs an element.
        return !m_aCellRows.isEmpty() && m_aCellRows.count(m_aCellRows.first()) == m_aCellRows.size();
    default:
        return !m_aSelectedRows.isEmpty();
    }
}

// Delete goes through the button's click, so the menu and the button run the same handler, and a
// disabled button blocks it whatever IsCommandEnabled answered.
void CCellSelectionListView::OnCommand(int id)
{
    if (id == kCopy)
        OnEditCopy();
    else if (id == kPaste)
        OnEditPaste();
    else if (id == kDelete && DeleteButton()->isEnabled())
        DeleteButton()->click();
}
