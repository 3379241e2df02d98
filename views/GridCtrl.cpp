/*
 * Shows a table whose leading columns stay in place, by laying a second QTableView with the same
 * model and selection over the left edge of the QTableWidget. Widths, row heights and vertical
 * scrolling are passed between the two views, and UpdateFixedGeometry fits the overlay to the
 * fixed columns. Public calls take grid rows and convert them to table rows just before they reach
 * Qt. A press on the overlay goes through eventFilter, which notes the state before it, and then
 * OnFixedPress, which selects rows.
 */
#include "views/GridCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

namespace {
Qt::Alignment ToQt(int alignment)
{
    switch (alignment) {
    case CGridCtrl::kCenter: return Qt::AlignCenter;
    case CGridCtrl::kRight: return Qt::AlignRight | Qt::AlignVCenter;
    // Values outside the enum are treated as left aligned.
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent)
{
    // The family name resolves through the substitutions that Fonts::Install registers.
    setFont(QFont(QStringLiteral("ＭＳ ゴシック"), font().pointSize()));
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // scrollTo adds pixel distances to the scroll bar's value, which is right only while the bar
    // counts pixels and not columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);

    m_pFixed = new QTableView(this);
    m_pFixed->setObjectName(QStringLiteral("fixedColumns"));
    m_pFixed->setAccessibleName(QStringLiteral("固定列"));
    m_pFixed->setModel(model());
    // With one selection model for both views, a row selected in either is highlighted, and has
    // its current cell, in both.
    m_pFixed->setSelectionModel(selectionModel());
    m_pFixed->setFocusPolicy(Qt::NoFocus);
    m_pFixed->verticalHeader()->hide();
    m_pFixed->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pFixed->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_pFixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFixed->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pFixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pFixed->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    m_pFixed->setWordWrap(false);
    // The overlay has to lie above the scrolling cells, or they would be drawn over the fixed
    // columns.
    viewport()->stackUnder(m_pFixed);
    m_pFixed->hide();
    // Mouse events of an item view arrive at its viewport, so the filter is installed there and
    // not on the view.
    m_pFixed->viewport()->installEventFilter(this);
    // The fixed cells are not selectable, so the fixed view's own press selects nothing; the row
    // is picked once it has handled the press (and knows the press for a double click).
    connect(m_pFixed, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) { OnFixedPress(i.row() + 1); });

    // Widths dragged by the user arrive here as well as those set by code.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (col < m_nFixedCols) {
            m_pFixed->setColumnWidth(col, size);
            UpdateFixedGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_pFixed->setRowHeight(row, size); });
    // The two connections do not chase each other: setValue with the value a bar already has emits
    // no valueChanged.
    connect(m_pFixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_pFixed->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit SelChange(); });
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) { emit Click(r + 1, c); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { emit DblClick(r + 1, c); });
    connect(m_pFixed, &QTableView::clicked, this, [this](const QModelIndex& i) { emit Click(i.row() + 1, i.column()); });
    connect(m_pFixed, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit DblClick(i.row() + 1, i.column()); });
}

CGridCtrl::~CGridCtrl() = default;

void CGridCtrl::SetRedraw(bool on)
{
    setUpdatesEnabled(on);
    m_pFixed->setUpdatesEnabled(on);
}

void CGridCtrl::SetRows(int rows)
{
    // The count includes the header, so 1 leaves no data rows and anything lower is ignored.
    if (rows < 1)
        return;
    setRowCount(rows - 1);
    UpdateFixedColumns();
}

void CGridCtrl::SetCols(int cols)
{
    if (cols < 0)
        return;
    setColumnCount(cols);
    for (int c = 0; c < cols; ++c) {
        // Without an item Qt would show the column's number as its header text.
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem);
    }
    UpdateFixedColumns();
}

void CGridCtrl::SetFixedCols(int cols)
{
    if (cols < 0 || cols > columnCount())
        return;
    m_nFixedCols = cols;
    UpdateFixedColumns();
}

// Brings the overlay and the existing items into line after a change of rows, columns, fixed
// columns or editability. It visits every cell, so set the size once rather than row by row. It
// also paints fixed cells anew, so colours given to those must be set after such a change.
void CGridCtrl::UpdateFixedColumns()
{
    for (int c = 0; c < columnCount(); ++c) {
        // The overlay has every column of the shared model and must hide the scrolling ones.
        m_pFixed->setColumnHidden(c, c >= m_nFixedCols);
        if (c < m_nFixedCols)
            m_pFixed->setColumnWidth(c, columnWidth(c));
        for (int r = 0; r < rowCount(); ++r) {
            if (QTableWidgetItem* it = item(r, c))
                ApplyItemFlags(it, c);
        }
    }
    for (int r = 0; r < rowCount(); ++r)
        m_pFixed->setRowHeight(r, rowHeight(r));
    m_pFixed->setVisible(m_nFixedCols > 0);
    UpdateFixedGeometry();
}

void CGridCtrl::SetSelectionMode(int mode)
{
    switch (mode) {
    case kSelectRow:
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    case kSelectRows:
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    default:
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        break;
    }
    // Any value other than the two row modes means cells, with the selection held to one range by
    // selectionCommand.
    m_bOneRange = mode != kSelectRow && mode != kSelectRows;
    m_pFixed->setSelectionMode(selectionMode());
    m_pFixed->setSelectionBehavior(selectionBehavior());
}

void CGridCtrl::SetColWidth(int col, int width)
{
    if (col < 0 || col >= columnCount() || width < 0)
        return;
    // Dropping the pending flag keeps showEvent from replacing this width with a shared one.
    m_bSharedPending = false;
    ApplyWidth(col, width);
}

void CGridCtrl::ApplyWidth(int col, int width)
{
    setColumnWidth(col, width);
    if (col < m_nFixedCols)
        m_pFixed->setColumnWidth(col, width);
    UpdateFixedGeometry();
}

void CGridCtrl::SetSharedWidths(int first, int least)
{
    m_nSharedFirst = first;
    m_nSharedLeast = least;
    // Before the first show the viewport has no final width, so the calculation is repeated then;
    // afterwards once is enough.
    m_bSharedPending = !m_bLaidOut;
    ApplySharedWidths();
}

void CGridCtrl::ApplySharedWidths()
{
    if (columnCount() == 0)
        return;
    // ApplyWidth is used because SetColWidth would clear the pending flag that SetSharedWidths has
    // just set.
    ApplyWidth(0, m_nSharedFirst);
    // With 4 columns, a viewport of 500, a first column of 60 and a least width of 80, the others
    // get (500 - 60) / 3 = 146 each. In a viewport of 200 the share would be 46, so 80 applies and
    // the grid scrolls sideways.
    const int others = columnCount() - 1;
    // Column 0 may have been held at the header's minimum section size.
    const int each = others > 0 ? std::max(m_nSharedLeast, (viewport()->width() - columnWidth(0)) / others) : 0;
    for (int c = 1; c < columnCount(); ++c)
        ApplyWidth(c, each);
}

int CGridCtrl::GetColWidth(int col) const
{
    return (col < 0 || col >= columnCount()) ? 0 : columnWidth(col);
}

void CGridCtrl::SetRow(int row)
{
    if (row == -1) {
        setCurrentIndex(QModelIndex());
        return;
    }
    if (!HasRow(row))
        return;
    // The current column is kept; with no current cell yet, column 0 is taken.
    const int col = std::max(0, currentColumn());
    // NoUpdate moves the current cell and leaves the selection alone, which SelectOnlyRow and
    // OnFixedPress depend on.
    selectionModel()->setCurrentIndex(model()->index(row - 1, col), QItemSelectionModel::NoUpdate);
}

int CGridCtrl::GetRow() const { return currentRow() < 0 ? -1 : currentRow() + 1; }

void CGridCtrl::SetCol(int col)
{
    // A column alone does not make a cell, so SetRow has to come before SetCol.
    if (col < 0 || col >= columnCount() || currentRow() < 0)
        return;
    selectionModel()->setCurrentIndex(model()->index(currentRow(), col), QItemSelectionModel::NoUpdate);
}

int CGridCtrl::GetCol() const { return currentRow() < 0 ? -1 : currentColumn(); }

void CGridCtrl::SetSelectionEnd(int row, int col)
{
    if (!HasRow(row) || col < 0 || col >= columnCount() || currentRow() < 0)
        return;
    // The current cell is the other corner and must be set first. The end may lie above or to the
    // left of it, as QItemSelection puts the corners in order.
    const QModelIndex from = model()->index(currentRow(), currentColumn());
    const QModelIndex to = model()->index(row - 1, col);
    selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
}

QTableWidgetItem* CGridCtrl::Item(int row, int col) const
{
    if (!HasCell(row, col))
        return nullptr;
    return row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
}

QTableWidgetItem* CGridCtrl::EnsureItem(int row, int col)
{
    if (!HasCell(row, col))
        return nullptr;
    if (QTableWidgetItem* it = Item(row, col))
        return it;
    auto* it = new QTableWidgetItem;
    if (row == 0) {
        setHorizontalHeaderItem(col, it);
    } else {
        // Flags are set before the item joins the table, so this step raises no change signal.
        ApplyItemFlags(it, col);
        setItem(row - 1, col, it);
    }
    return it;
}

void CGridCtrl::ApplyItemFlags(QTableWidgetItem* item, int col) const
{
    // setFlags replaces the whole set, so the flags are built up from nothing. Leaving out
    // ItemIsSelectable for fixed columns is what makes row selection count scrolling cells only.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (col >= m_nFixedCols)
        flags |= Qt::ItemIsSelectable;
    if (m_bEditable && col >= m_nFixedCols)
        flags |= Qt::ItemIsEditable;
    if (m_aCheckCols.contains(col))
        flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    if (col < m_nFixedCols)
        item->setBackground(palette().button());
}

void CGridCtrl::SetCellAlignment(int row, int col, int alignment)
{
    if (QTableWidgetItem* it = EnsureItem(row, col))
        it->setTextAlignment(ToQt(alignment));
}

void CGridCtrl::SetTextMatrix(int row, int col, const QString& text)
{
    if (QTableWidgetItem* it = EnsureItem(row, col))
        it->setText(text);
}

QString CGridCtrl::GetTextMatrix(int row, int col) const
{
    const QTableWidgetItem* it = Item(row, col);
    return it ? it->text() : QString();
}

void CGridCtrl::AddItem(const QString& cells, int row)
{
    int at = rowCount();
    if (row != -1) {
        // With 3 data rows, row 2 inserts at table row 1, and row 4, one past the end, appends at
        // table row 3. Rows 0 and 5 are refused.
        if (!HasRow(row) && row != rowCount() + 1)
            return;
        at = row - 1;
    }
    insertRow(at);
    const QStringList texts = cells.split(u'\t');
    // Cells without a text stay empty, and texts beyond the last column are dropped.
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* it = EnsureItem(at + 1, c);
        if (c < texts.size())
            it->setText(texts[c]);
        if (m_aCheckCols.contains(c))
            it->setCheckState(Qt::Unchecked);
    }
    // The overlay has row heights of its own; an unequal one would shift its rows against the
    // scrolling cells.
    m_pFixed->setRowHeight(at, rowHeight(at));
}

void CGridCtrl::RemoveItem(int row)
{
    // HasRow excludes row 0, so the header cannot be removed.
    if (HasRow(row))
        removeRow(row - 1);
}

void CGridCtrl::ShowCell(int row, int col)
{
    if (HasRow(row) && col >= 0 && col < columnCount())
        scrollToItem(EnsureItem(row, col));
}

bool CGridCtrl::GetSelectedRange(int& top, int& left, int& bottom, int& right) const
{
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    // The four outputs are left untouched when this returns false.
    if (cells.isEmpty())
        return false;
    top = left = INT_MAX;
    bottom = right = -1;
    // The result is a bounding box: with rows 2 and 5 selected it runs from 2 to 5, and rows 3 and
    // 4 in between need not be selected.
    for (const QModelIndex& i : cells) {
        top = std::min(top, i.row() + 1);
        bottom = std::max(bottom, i.row() + 1);
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    return true;
}

void CGridCtrl::ApplyColors(int row1, int col1, int row2, int col2, const QColor& color, bool back)
{
    if (!HasCell(row1, col1) || !HasCell(row2, col2))
        return;
    // The corners may come in any order, and row 0 colours header cells.
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r) {
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c) {
            QTableWidgetItem* it = EnsureItem(r, c);
            back ? it->setBackground(color) : it->setForeground(color);
        }
    }
}

void CGridCtrl::SetCellBackColor(int row1, int col1, int row2, int col2, const QColor& color)
{
    ApplyColors(row1, col1, row2, col2, color, true);
}

void CGridCtrl::SetCellForeColor(int row1, int col1, int row2, int col2, const QColor& color)
{
    ApplyColors(row1, col1, row2, col2, color, false);
}

QList<int> CGridCtrl::GetSelectedRows() const
{
    QList<int> rows;
    for (int r = 1; r <= rowCount(); ++r) {
        if (GetIsSelected(r))
            rows.append(r);
    }
    return rows;
}

int CGridCtrl::GetSelectedRow(int index) const
{
    // The list is built anew on each call and indexes shift when the selection changes, so a loop
    // that alters the selection should take GetSelectedRows once beforehand.
    const QList<int> rows = GetSelectedRows();
    return (index >= 0 && index < rows.size()) ? rows[index] : -1;
}

bool CGridCtrl::GetIsSelected(int row) const
{
    // Without a scrolling column the loop below would test nothing and report every row as
    // selected.
    if (!HasRow(row) || m_nFixedCols >= columnCount())
        return false;
    for (int c = m_nFixedCols; c < columnCount(); ++c) {
        if (!selectionModel()->isSelected(model()->index(row - 1, c)))
            return false;
    }
    return true;
}

void CGridCtrl::SetIsSelected(int row, bool selected)
{
    if (!HasRow(row) || m_nFixedCols >= columnCount())
        return;
    const QItemSelection range(model()->index(row - 1, m_nFixedCols), model()->index(row - 1, columnCount() - 1));
    selectionModel()->select(range, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CGridCtrl::SelectOnlyRow(int row)
{
    if (!HasRow(row))
        return;
    // Clearing and selecting are separate steps, so SelChange can be emitted twice, the first time
    // with nothing selected.
    clearSelection();
    SetIsSelected(row, true);
    SetRow(row);
}

void CGridCtrl::SetColCheckBox(int col, bool on)
{
    if (col < 0 || col >= columnCount())
        return;
    // Removing first keeps the column from being listed twice when the call is repeated.
    m_aCheckCols.removeAll(col);
    if (on)
        m_aCheckCols.append(col);
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, col)) {
            ApplyItemFlags(it, col);
            // Qt draws a box only for a cell that has a check state, so a missing one is filled in
            // and an existing one kept.
            if (on && it->data(Qt::CheckStateRole).isNull())
                it->setCheckState(Qt::Unchecked);
        }
    }
}

bool CGridCtrl::GetCellChecked(int row, int col) const
{
    const QTableWidgetItem* it = HasRow(row) ? Item(row, col) : nullptr;
    return it && it->checkState() == Qt::Checked;
}

void CGridCtrl::SetCellChecked(int row, int col, bool checked)
{
    if (!HasRow(row))
        return;
    if (QTableWidgetItem* it = EnsureItem(row, col))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CGridCtrl::Select(int row, int col)
{
    if (!HasRow(row) || col < 0 || col >= columnCount())
        return;
    // Selects just this cell, also in the whole-row modes; SelectOnlyRow is the call for a full
    // row.
    selectionModel()->setCurrentIndex(model()->index(row - 1, col), QItemSelectionModel::ClearAndSelect);
}

void CGridCtrl::SetEditable(bool on)
{
    // The flag is set first because UpdateFixedColumns reads it through ApplyItemFlags. Editing
    // needs both the triggers and the item flag.
    m_bEditable = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                         | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    UpdateFixedColumns();
}

bool CGridCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The base class filters events of its own parts, also before the fixed view exists.
    if (m_pFixed && watched == m_pFixed->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The filter runs before the overlay handles the press. That press can move the shared
        // current cell to the pressed row, so the starting row for Shift must be read now.
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        m_bFixedLeftPress = mouse->button() == Qt::LeftButton;
        m_fixedPressModifiers = mouse->modifiers();
        m_nFixedPressFrom = GetRow();
    }
    return QTableWidget::eventFilter(watched, event);
}

void CGridCtrl::OnFixedPress(int row)
{
    // Cell mode and buttons other than the left one pick no row here.
    if (!m_bFixedLeftPress || selectionBehavior() != QAbstractItemView::SelectRows || !HasRow(row))
        return;
    m_bFixedLeftPress = false;
    // The overlay takes no focus itself, so the grid takes it and keyboard moves work after the
    // press.
    setFocus(Qt::MouseFocusReason);
    const bool many = selectionMode() == QAbstractItemView::ExtendedSelection;
    // With row 3 current, Shift on row 6 selects 3 to 6 and makes 3 current again; Shift on row 2
    // then gives 2 to 3.
    if (many && (m_fixedPressModifiers & Qt::ShiftModifier) && HasRow(m_nFixedPressFrom)) {
        clearSelection();
        for (int r = std::min(row, m_nFixedPressFrom); r <= std::max(row, m_nFixedPressFrom); ++r)
            SetIsSelected(r, true);
        SetRow(m_nFixedPressFrom); // the anchor of the next Shift press stays
    } else if (many && (m_fixedPressModifiers & Qt::ControlModifier)) {
        SetIsSelected(row, !GetIsSelected(row));
        SetRow(row);
    } else {
        // This covers a plain press, one-row mode whatever the modifiers, and Shift without a
        // current row.
        SelectOnlyRow(row);
    }
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Stored before the base class handles the press, so slots of SelChange already read the new
    // row. A press below the last row gives -1.
    m_nMouseRow = row < 0 ? -1 : row + 1;
    QTableWidget::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers());
}

QItemSelectionModel::SelectionFlags CGridCtrl::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Cells are one range: a left press with Ctrl (without Shift) starts a new range, as one
    // without it does, where the toolkit would add the cell to the selection.
    if (m_bOneRange && event != nullptr && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // Ctrl with Shift is left to Qt. A Ctrl press off the cells has no valid index and clears
        // the selection.
        if (mouse->button() == Qt::LeftButton &&
            (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == Qt::ControlModifier)
            return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear;
    }
    return QTableWidget::selectionCommand(index, event);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    emit MouseUp(event->button(), event->modifiers());
}

void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    // The position is compared before and after, so keys that leave the current cell in place emit
    // nothing.
    const int row = currentRow(), col = currentColumn();
    QTableWidget::keyPressEvent(event);
    if (currentRow() != row || currentColumn() != col)
        emit KeyMove(event->modifiers());
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    UpdateFixedGeometry();
}

void CGridCtrl::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    // Later shows stop here, so widths the user has changed are not recalculated.
    if (m_bLaidOut)
        return;
    m_bLaidOut = true; // the layout has given the grid its size before it is shown
    if (m_bSharedPending) {
        m_bSharedPending = false;
        ApplySharedWidths();
    }
}

void CGridCtrl::updateGeometries()
{
    QTableWidget::updateGeometries();
    UpdateFixedGeometry();
}

void CGridCtrl::UpdateFixedGeometry()
{
    // Qt can ask for geometry while the constructor is still running and the overlay does not
    // exist yet.
    if (!m_pFixed)
        return;
    int width = 0;
    for (int c = 0; c < m_nFixedCols; ++c)
        width += columnWidth(c);
    // The height takes in the header, so both header rows line up, and ends where the viewport
    // does, above the horizontal scroll bar.
    m_pFixed->setGeometry(frameWidth(), frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
}

// Keyboard moves, selections and scrolling keep the cell they reach out from under the fixed
// columns, which the grid's own scrolling does not know of.
void CGridCtrl::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Fixed columns do not move sideways; for their cells nothing scrolls, vertically either.
    if (index.column() < m_nFixedCols)
        return;
    QTableWidget::scrollTo(index, hint);
    int fixedWidth = 0;
    for (int c = 0; c < m_nFixedCols; ++c)
        fixedWidth += columnWidth(c);
    const int left = visualRect(index).left();
    // With 160 pixels of fixed columns and a cell starting at 100, the bar goes back by 60 and the
    // cell starts at 160, just clear of them.
    if (left < fixedWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - fixedWidth);
}
