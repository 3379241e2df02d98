#pragma once
// The grid of every list in the views and dialogs, on QTableWidget. Rows and columns count from
// 0 and row 0 is the header row: grid row r >= 1 is table row r - 1, and row 0's cells are the
// header texts (centred). The first FixedCols columns are the fixed columns: they stay in place
// when the grid scrolls sideways (a second view over the first shares its model and selection,
// as in Qt's frozen-column example), are not editable and are painted like the header.
// In the whole-row modes a left press on a row's fixed cells picks that row as a press on its other
// cells does: alone, with Ctrl added or taken away, with Shift every row from the current one.
// Every call with a row or column outside the grid does nothing (reads give 0, -1 or "").
// Widths are pixels. A grid learns its real width only when it is first shown: default widths
// that share that width are set with SetSharedWidths, and IsLaidOut() tells whether the widths
// are worth keeping.
#include <QTableWidget>

class QTableView;

class CGridCtrl : public QTableWidget {
    Q_OBJECT
public:
    // Cell alignments as the views pass them: 1 left, 4 centred, 7 right (all vertically centred).
    enum Alignment { kLeft = 1, kCenter = 4, kRight = 7 };
    // 0 cells, always one range (a press with Ctrl starts a new one, Shift extends it); 1 one whole
    // row; 3 whole rows, any number (Ctrl, Shift).
    enum SelectionMode { kSelectCells = 0, kSelectRow = 1, kSelectRows = 3 };

    explicit CGridCtrl(QWidget* parent = nullptr);
    ~CGridCtrl() override;

    void SetRedraw(bool on);
    // Counts include the header row.
    void SetRows(int rows);
    int GetRows() const { return rowCount() + 1; }
    void SetCols(int cols);
    int GetCols() const { return columnCount(); }
    void SetFixedCols(int cols);
    int GetFixedCols() const { return m_nFixedCols; }
    void SetSelectionMode(int mode);
    // An explicit width wins over shared widths still waiting for the first layout.
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    // Column 0 gets `first` pixels and the other columns share the rest of the grid's width, none
    // narrower than `least`. Applied at once and again when the grid is first shown, unless
    // SetColWidth changed a width in between.
    void SetSharedWidths(int first, int least);
    // True once the grid has been shown: its widths follow its real width or the user.
    bool IsLaidOut() const { return m_bLaidOut; }
    // Current cell; -1 for none.
    void SetRow(int row);
    int GetRow() const;
    void SetCol(int col);
    int GetCol() const;
    // Selects from the current cell to the given end.
    void SetSelectionEnd(int row, int col);
    void SetCellAlignment(int row, int col, int alignment);
    void SetTextMatrix(int row, int col, const QString& text);
    QString GetTextMatrix(int row, int col) const;
    // Tab-separated cell texts; appended, or inserted before grid row `row`.
    void AddItem(const QString& cells, int row = -1);
    void RemoveItem(int row);
    void ShowCell(int row, int col);
    // The bounding range of the selection (grid rows); false when nothing is selected.
    bool GetSelectedRange(int& top, int& left, int& bottom, int& right) const;
    void SetCellBackColor(int row1, int col1, int row2, int col2, const QColor& color);
    void SetCellForeColor(int row1, int col1, int row2, int col2, const QColor& color);
    // Rows whose selectable cells are all selected, in ascending order.
    QList<int> GetSelectedRows() const;
    int GetSelectedRowCount() const { return int(GetSelectedRows().size()); }
    int GetSelectedRow(int index) const;
    bool GetIsSelected(int row) const;
    void SetIsSelected(int row, bool selected);
    // Row `row` becomes the only selected row and the current one.
    void SelectOnlyRow(int row);
    // The row under the mouse at its last press; below 1 off the data rows.
    int GetMouseRow() const { return m_nMouseRow; }
    // Check-box columns (boolean data type) and their values.
    void SetColCheckBox(int col, bool on);
    bool GetCellChecked(int row, int col) const;
    void SetCellChecked(int row, int col, bool checked);
    void Select(int row, int col);
    void SetEditable(bool on);

    QTableView* FixedView() const { return m_pFixed; }

signals:
    void SelChange();
    void Click(int row, int col);
    void DblClick(int row, int col);
    // A press or release on the scrolling cells, once the grid has handled it (its selection and
    // current cell are the new ones). The fixed columns' view does not report them.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // A key press moved the current cell, once the grid has handled it.
    void KeyMove(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void updateGeometries() override;

private:
    bool HasRow(int row) const { return row >= 1 && row <= rowCount(); }
    bool HasCell(int row, int col) const { return row >= 0 && row <= rowCount() && col >= 0 && col < columnCount(); }
    QTableWidgetItem* Item(int row, int col) const;
    QTableWidgetItem* EnsureItem(int row, int col);
    void ApplyColors(int row1, int col1, int row2, int col2, const QColor& color, bool back);
    void UpdateFixedGeometry();
    void UpdateFixedColumns();
    void ApplyItemFlags(QTableWidgetItem* item, int col) const;
    void ApplyWidth(int col, int width);
    void ApplySharedWidths();
    void OnFixedPress(int row);

    QTableView* m_pFixed = nullptr;
    int m_nFixedCols = 0;
    int m_nMouseRow = -1;
    // The last left press on the fixed cells: its modifiers and the current row before it.
    Qt::KeyboardModifiers m_fixedPressModifiers;
    int m_nFixedPressFrom = -1;
    bool m_bFixedLeftPress = false;
    bool m_bEditable = false;
    bool m_bOneRange = false; // SetSelectionMode(kSelectCells) was called
    bool m_bLaidOut = false;
    bool m_bSharedPending = false;
    int m_nSharedFirst = 0;
    int m_nSharedLeast = 0;
    QList<int> m_aCheckCols;
};
