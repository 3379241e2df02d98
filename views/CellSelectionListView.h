#pragma once
// A list view whose grid rows are picked by cells: the processed columns view and the sort view.
//
// The view keeps its own cell selection beside the grid's and paints it, because its selection
// grows across Ctrl clicks while the grid's is always one range (the latest click or drag).
// Presses on the scrolling cells reach the grid as the user made them (the toolkit tells a
// double click from them), and the view acts once the grid has:
// - a left press with exactly Ctrl keeps the view's cells; any other left press drops them;
// - a left release adds every cell of the grid's selected range (the selectable columns only);
// - a press on a row's fixed cells selects that row's selectable cells, as a row header does;
// - other buttons change nothing.
// The keyboard picks rows: a key that moves the current cell (arrows, page keys, a typed
// search) makes its row the selection, with Shift every row from the row the selection started
// at; so Del, the buttons and Ctrl+C act on the row the keyboard reached, as on the row clicked.
// The grid never copies a cell's text of its own.
// A selected row is a data row whose selectable cells are all in the view's cell list. The
// part flags of a copy say which selectable columns (counted from the first) were picked.
//
// The derived view owns the working list that grid row r shows as entry r - 1, attaches its
// grid once, and answers the swap and removal of entries and the button update.
#include "views/FormViewBase.h"

#include <QList>
#include <array>

class CGridCtrl;
class QAbstractButton;

class CCellSelectionListView : public CFormViewBase {
    Q_OBJECT
public:
    CCellSelectionListView(EFormView kind, const SFormViewContext& context, QWidget* parent = nullptr);
    ~CCellSelectionListView() override;

    // The view's selection: parallel lists of grid rows and columns, in the order picked, and the
    // selected rows in ascending order.
    const QList<int>& SelectedCellRows() const { return m_aCellRows; }
    const QList<int>& SelectedCellCols() const { return m_aCellCols; }
    const QList<int>& SelectedRows() const { return m_aSelectedRows; }
    // The part flags of the last copy, one per selectable column.
    static constexpr int kParts = 3;
    const std::array<short, kParts>& PartFlags() const { return m_aPartFlags; }

    // Copy, paste and delete of the frame's Edit menu: paste always, copy with a selected row
    // or cells of one row, delete (the view's delete button) with a selected row.
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;
    virtual void OnEditCopy() = 0;
    virtual void OnEditPaste() = 0;

protected:
    // Hooks the grid's mouse handling; called once, after the grid's columns are known or not.
    void AttachGrid(CGridCtrl* grid);
    CGridCtrl* Grid() const { return m_pGrid; }
    int FirstSelectableCol() const;
    int LastCol() const;
    int DataRowCount() const;

    void AddSelectedCell(int row, int col);
    bool IsCellSelected(int row, int col) const;
    void ClearSelection();
    void RebuildSelectedRows();
    // Keeps only the last selected row (an insertion point for several pasted rows).
    void KeepLastSelectedRow();
    // Empties the view's cells and takes the grid's selected range.
    void SelectionFromGrid();
    // Makes row r the grid's selection (its selectable cells) and paints only it.
    void SelectRow(int row);
    // Column 0 reads 1..n.
    void Renumber();
    // All flags with a selected row; else one flag per selectable column holding a selected cell.
    void SetCopyParts();
    void ClearPartFlags() { m_aPartFlags.fill(0); }

    // Exchanges the grid texts of the selected row and its neighbour (delta -1 or +1) and their
    // working entries, selects the neighbour and sets the modified flag.
    void MoveSelectedRow(int delta);
    // Removes the selected rows' entries and grid rows, last first, then selects the row that
    // followed them (or the new last row; no current cell when none is left).
    void RemoveSelectedRows();
    // Row `row` (from 1) shows `cells` from the second column on; the first holds its number.
    void SetRowCells(int row, const QStringList& cells);
    // The delete question: `one` naming the single selected entry, or 191 with the count; the
    // answer (MessageAnswer).
    int AskDelete(int one, int caption, const QString& name);

    virtual void SwapEntries(int first, int second) = 0;
    virtual void RemoveEntry(int index) = 0;
    virtual void UpdateButtons() = 0;
    virtual QAbstractButton* DeleteButton() const = 0;
    // A double click on a fixed or data cell of a data row (row >= 1), once the cells it picked are
    // the view's selection.
    virtual void OnGridDblClick(int row) { (void)row; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintCells(int row1, int col1, int row2, int col2, bool selected);
    void PaintSelectedCells();
    void PaintAllNormal();
    void AddGridRange();
    void OnPress(Qt::KeyboardModifiers modifiers);
    void OnRelease();
    void OnKeyMove(Qt::KeyboardModifiers modifiers);

    CGridCtrl* m_pGrid = nullptr;
    QList<int> m_aCellRows;
    QList<int> m_aCellCols;
    QList<int> m_aSelectedRows;
    int m_nAnchorRow = 0; // where a Shift move's rows start: the row last clicked or reached
    std::array<short, kParts> m_aPartFlags{};
};
