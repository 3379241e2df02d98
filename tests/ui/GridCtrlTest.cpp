/*
 * Checks CGridCtrl on its own first, with its row counting, selection and fixed columns, and then
 * inside a view, where column widths are shared out, saved and restored. Fill gives the tests the
 * same small table. Saved widths live in CFormViewBase::ColumnWidths, one list per view kind,
 * which outlasts views and tests; tests that depend on it clear their entries first. Widths pass
 * from a view to that list when it is left, and back when a new view of that kind is built.
 */
#include "core/ZWT.h"
#include "tests/support/UiTestSupport.h"
#include "views/FormViewStandIn.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Leaves four rows, with the header as row 0, and four columns, the first of them fixed. Columns
// and the header row are set up before any text, because writes outside the grid are ignored.
// AddItem splits its text at tabs, so row 2 holds 2, d, e, f.
void Fill(CGridCtrl& grid)
{
    grid.SetCols(4);
    grid.SetFixedCols(1);
    grid.SetRows(1);
    const QStringList headers{"No", "列　名", "対　象", "比較先"};
    for (int c = 0; c < 4; ++c) {
        grid.SetTextMatrix(0, c, headers[c]);
        grid.SetCellAlignment(0, c, CGridCtrl::kCenter);
    }
    grid.AddItem("1\ta\tb\tc");
    grid.AddItem("2\td\te\tf");
    grid.AddItem("3\tg\th\ti");
}
} // namespace

TEST(GridCtrl, RowsCountFromTheHeaderAndCallsOutOfRangeDoNothing)
{
    CGridCtrl grid;
    Fill(grid);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetTextMatrix(0, 1), QStringLiteral("列　名"));
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "d");
    // The text has two parts for four columns, so columns 2 and 3 of the new row stay empty.
    grid.AddItem("0\tx", 1); // inserted before the first data row
    EXPECT_EQ(grid.GetTextMatrix(1, 1), "x");
    EXPECT_EQ(grid.GetTextMatrix(1, 3), "");
    grid.RemoveItem(1);
    EXPECT_EQ(grid.GetTextMatrix(1, 1), "a");

    // Out of range: nothing happens, reads are empty.
    grid.SetTextMatrix(9, 0, "x");
    grid.SetTextMatrix(1, 9, "x");
    // Row 0 is the header and cannot be removed; row 9 lies past the end.
    grid.RemoveItem(0);
    grid.RemoveItem(9);
    grid.SetColWidth(7, 50);
    grid.SetIsSelected(9, true);
    grid.Select(-3, 1);
    grid.SetCellBackColor(1, 0, 9, 9, Qt::red);
    grid.AddItem("x", 42);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetTextMatrix(9, 0), "");
    EXPECT_EQ(grid.GetColWidth(7), 0);
    EXPECT_FALSE(grid.GetIsSelected(9));
    EXPECT_EQ(grid.GetRow(), -1);
}

TEST(GridCtrl, WholeRowSelectionSkipsTheFixedColumns)
{
    CGridCtrl grid;
    Fill(grid);
    grid.SetSelectionMode(CGridCtrl::kSelectRows);
    grid.SetIsSelected(3, true);
    grid.SetIsSelected(1, true);
    // Rows were selected as 3, then 1, but the list comes back ascending. GetSelectedRow counts
    // within it from 0, so index 1 gives row 3 and index 5 gives -1.
    EXPECT_EQ(grid.GetSelectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(grid.GetSelectedRow(1), 3);
    EXPECT_EQ(grid.GetSelectedRow(5), -1);
    int top = 0, left = 0, bottom = 0, right = 0;
    ASSERT_TRUE(grid.GetSelectedRange(top, left, bottom, right));
    // The range starts at column 1, since column 0 is fixed, and spans rows 1 to 3 although row 2
    // is not selected.
    EXPECT_EQ(QList<int>({top, left, bottom, right}), QList<int>({1, 1, 3, 3}));
    grid.SetIsSelected(1, false);
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{3});

    // One cell of a row does not select the row.
    grid.SetSelectionMode(CGridCtrl::kSelectCells);
    grid.Select(2, 2);
    EXPECT_EQ(grid.GetRow(), 2);
    EXPECT_EQ(grid.GetCol(), 2);
    EXPECT_TRUE(grid.GetSelectedRows().isEmpty());
    // Extends the selection from the cell chosen by Select, (2, 2), to (3, 3).
    grid.SetSelectionEnd(3, 3);
    ASSERT_TRUE(grid.GetSelectedRange(top, left, bottom, right));
    EXPECT_EQ(QList<int>({top, left, bottom, right}), QList<int>({2, 2, 3, 3}));
}

TEST(GridCtrl, FixedColumnsStayWhenTheGridScrollsSideways)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new CGridCtrl(&window);
    layout->addWidget(grid);
    Fill(*grid);
    // Three columns of 400 in a window 300 wide guarantee something to scroll.
    for (int c = 1; c < 4; ++c)
        grid->SetColWidth(c, 400);
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    // The fixed column is drawn by a second table laid over the grid. It shares the grid's model
    // and hides the other columns.
    QTableView* fixed = grid->FixedView();
    ASSERT_TRUE(fixed->isVisible());
    EXPECT_EQ(fixed->width(), grid->GetColWidth(0));
    EXPECT_FALSE(fixed->isColumnHidden(0));
    EXPECT_TRUE(fixed->isColumnHidden(1));
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(fixed->x(), grid->frameWidth()); // still at the left edge
    EXPECT_EQ(fixed->model(), grid->model());
    // A cell selected while scrolled away comes into sight beside the fixed column, not under it.
    grid->Select(2, 1);
    // Model rows leave out the header, so grid row 2 is model row 1.
    EXPECT_EQ(grid->visualRect(grid->model()->index(1, 1)).left(), grid->GetColWidth(0));
    // A width change of the fixed column reaches the overlay.
    grid->SetColWidth(0, 77);
    EXPECT_EQ(fixed->columnWidth(0), 77);
}

namespace {
// A grid view: its widths are kept when the frame leaves it.
class CGridView : public CFormViewStandIn {
public:
    CGridView(EFormView kind, const SFormViewContext& context) : CFormViewStandIn(kind, context)
    {
        grid = new CGridCtrl(this);
        layout()->addWidget(grid);
        Fill(*grid);
        // Needs the columns made by Fill. False means no widths are saved for this view kind yet.
        if (!RestoreGridWidths(*grid))
            grid->SetColWidth(1, 111); // the view's default
    }
    void SaveColumnWidths() override { SaveGridWidths(*grid, 4); }
    CGridCtrl* grid;
};
} // namespace

TEST(GridCtrl, WidthsSurviveASwitchAndSelectionDoesNot)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    frame->SetViewFactory([](EFormView kind, const SFormViewContext& context) -> CFormViewBase* {
        if (kind == EFormView::V13)
            return new CGridView(kind, context);
        return new CFormViewStandIn(kind, context);
    });
    CFormViewBase::ColumnWidths(EFormView::V13).clear();
    CFormViewBase::ColumnWidths(EFormView::V31).clear(); // an earlier test in this process may have shown it
    CTreeProcessView* tree = ui.Tree();
    ui.Click(tree->GetFixedItem(CTreeProcessView::kInputFile));
    auto* view = dynamic_cast<CGridView*>(frame->GetFormView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->grid->GetColWidth(1), 111);
    view->grid->SetColWidth(1, 222);
    view->grid->SetColWidth(3, 66);
    view->grid->Select(2, 1);

    // Leaving the step saves the widths, and coming back builds a new view, so the pointer has to
    // be fetched again.
    ui.Click(tree->GetFixedItem(CTreeProcessView::kSort));
    ui.Click(tree->GetFixedItem(CTreeProcessView::kInputFile));
    view = dynamic_cast<CGridView*>(frame->GetFormView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->grid->GetColWidth(1), 222);
    EXPECT_EQ(view->grid->GetColWidth(3), 66);
    EXPECT_EQ(view->grid->GetRow(), -1); // a new view: nothing selected
    EXPECT_EQ(CFormViewBase::ColumnWidths(EFormView::V13).size(), 4);
    EXPECT_TRUE(CFormViewBase::ColumnWidths(EFormView::V31).isEmpty());
}

TEST(GridCtrl, DefaultWidthsShareTheShownWidthAndOnlyShownWidthsAreKept)
{
    CFormViewBase::ColumnWidths(EFormView::V13).clear();
    CGridView view(EFormView::V13, SFormViewContext{});
    CGridCtrl& grid = *view.grid;
    // The first column asks for 5; the others share the rest of the visible width, each getting at
    // least 50.
    grid.SetSharedWidths(5, 50); // narrower than a header section can be
    view.SaveColumnWidths(); // the frame leaves a view it never showed: its guesses are not kept
    EXPECT_TRUE(CFormViewBase::ColumnWidths(EFormView::V13).isEmpty());

    view.resize(640, 300);
    view.show();
    ProcessQueued();
    const int first = grid.GetColWidth(0);
    // Whole division may leave up to two pixels over: with 640 visible and a first column of 21,
    // each gets 206 and one pixel remains.
    const int each = (grid.viewport()->width() - first) / 3;
    EXPECT_GE(first, 5);
    EXPECT_GT(each, 100);
    EXPECT_EQ(QList<int>({grid.GetColWidth(1), grid.GetColWidth(2), grid.GetColWidth(3)}), QList<int>({each, each, each}));
    EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width()); // nothing to scroll sideways
    view.SaveColumnWidths();
    EXPECT_EQ(CFormViewBase::ColumnWidths(EFormView::V13), QList<int>({first, each, each, each}));

    // Narrower than the least width, columns keep it and the grid scrolls.
    grid.SetSharedWidths(5, 400);
    EXPECT_EQ(grid.GetColWidth(3), 400);
    // The list outlives this test, so a later V13 view would otherwise start with these widths.
    CFormViewBase::ColumnWidths(EFormView::V13).clear();
}
