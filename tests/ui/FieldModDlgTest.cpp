/*
 * Exercises the field dialog through its grid and its OK and cancel buttons, and checks what
 * reaches the output table behind it. The grid is filled when the dialog is constructed, so a test
 * prepares the table first. Row 0 holds the headings, so grid row r stands for m_aField[r - 1];
 * column 2 is the output check and column 3 the changed name. Edits stay in the grid until an
 * accepted OK writes them to the table.
 */
#include "dialogs/FieldModDlg.h"

#include "core/UiServices.h"
#include "model/M0808_OutputTable.h"
#include "tests/support/UiTestSupport.h"
#include "views/GridCtrl.h"

#include <QHeaderView>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FieldModDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner's state is static, so it would otherwise carry over from the test before.
        CDialogRunner::Reset();
        // A fatal failure here makes GoogleTest skip the test body, so no dialog is built without
        // the application.
        ASSERT_TRUE(m_ui.Start());
        m_table.UpdateFieldList({QStringLiteral("品番"), QStringLiteral("品名"), QStringLiteral("価格")});
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    // Opens the dialog, lets `edit` change the grid and presses OK; the text of any box shown.
    QString PressOk(CFieldModDlg& dlg, const std::function<void(CGridCtrl&)>& edit, bool expectBox)
    {
        dlg.open();
        edit(*dlg.Grid());
        QString shown;
        // Queued before the click, because the box opens and is answered while click() runs;
        // `shown` is filled by the time it returns.
        if (expectBox)
            Script::Answer(MessageAnswer::kOk, &shown);
        dlg.findChild<QPushButton*>("c1")->click();
        return shown;
    }

    CUiTestApp m_ui;
    CM0808_OutputTable m_table{nullptr};
};

} // namespace

TEST_F(FieldModDlg, OpensWithEveryColumnAndTheLongestNameInSight)
{
    m_table.m_aField[1]->m_strModName = QStringLiteral("品名（カタログ掲載用の正式な名称）");
    CFieldModDlg dlg(m_table);
    dlg.open();
    CGridCtrl& grid = *dlg.Grid();
    // The header length is the sum of the column widths, so this holds only if no sideways
    // scrolling is needed.
    EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
    EXPECT_GT(grid.GetColWidth(3), grid.fontMetrics().horizontalAdvance(m_table.m_aField[1]->m_strModName));
}

TEST_F(FieldModDlg, ShowsTheColumnsAndWritesFlagsAndNamesBackOnOk)
{
    CFieldModDlg dlg(m_table);
    CGridCtrl& grid = *dlg.Grid();
    ASSERT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetTextMatrix(0, 3), "変更フィールド名");
    EXPECT_EQ(grid.GetTextMatrix(2, 0), "2");
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "品名");
    EXPECT_TRUE(grid.GetCellChecked(2, 2));
    PressOk(dlg, [](CGridCtrl& g) {
        g.SetCellChecked(3, 2, false);
        g.SetTextMatrix(1, 3, QStringLiteral("a"));
        g.SetTextMatrix(2, 3, QStringLiteral("A")); // differs only in case: accepted
    }, false);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_table.m_aField[0]->m_strModName, "a");
    EXPECT_EQ(m_table.m_aField[1]->m_strModName, "A");
    EXPECT_EQ(m_table.m_aField[2]->m_nOutput, 0);
    EXPECT_EQ(m_table.m_aField[2]->m_strName, "価格");
}

TEST_F(FieldModDlg, RefusedOkShowsItsMessageSelectsTheCellAndWritesNothing)
{
    // The name checks cover unchecked rows too: row 3 is switched off in the last two cases, yet
    // its empty or repeated name still refuses OK. Of two equal names in rows 2 and 3, the first
    // is selected.
    struct Case {
        std::function<void(CGridCtrl&)> edit;
        QString message;
        int row; // the selected row, 0 for none
    } const cases[] = {
        {[](CGridCtrl& g) { for (int r = 1; r < 4; ++r) g.SetCellChecked(r, 2, false); },
         QStringLiteral("出力するフィールドがありません。"), 0},
        {[](CGridCtrl& g) { g.SetCellChecked(3, 2, false); g.SetTextMatrix(3, 3, QString()); },
         QStringLiteral("変更フィールド名を入力してください。"), 3},
        {[](CGridCtrl& g) { g.SetCellChecked(3, 2, false); g.SetTextMatrix(2, 3, QStringLiteral("A"));
                            g.SetTextMatrix(3, 3, QStringLiteral("A")); },
         QStringLiteral("変更フィールド名が重複しています。"), 2},
    };
    for (const Case& c : cases) {
        CFieldModDlg dlg(m_table);
        // Starts away from column 3, so the position checked below must come from the refusal.
        dlg.Grid()->Select(1, 1);
        EXPECT_EQ(PressOk(dlg, c.edit, true), c.message);
        EXPECT_TRUE(dlg.isVisible()) << c.message.toStdString();
        if (c.row > 0) {
            CGridCtrl& grid = *dlg.Grid();
            EXPECT_EQ(grid.GetRow(), c.row);
            EXPECT_EQ(grid.GetCol(), 3);
            // The name to correct is in sight, right of the fixed columns.
            const QRect cell = grid.visualRect(grid.model()->index(c.row - 1, 3));
            EXPECT_GE(cell.left(), grid.GetColWidth(0) + grid.GetColWidth(1));
            EXPECT_LE(cell.right(), grid.viewport()->width());
        }
        // No partial write either: in the second case row 3 was unchecked and emptied, but its
        // field keeps output 1 and its name.
        for (const auto& field : m_table.m_aField) {
            EXPECT_EQ(field->m_nOutput, 1);
            EXPECT_EQ(field->m_strModName, field->m_strName);
        }
        dlg.reject();
    }
}

TEST_F(FieldModDlg, EmptyListCannotBeLeftWithOkAndCancelChangesNothing)
{
    CM0808_OutputTable empty(nullptr);
    CFieldModDlg none(empty);
    // With no rows at all, OK gives the same message as when every row is unchecked.
    EXPECT_EQ(PressOk(none, [](CGridCtrl&) {}, true), "出力するフィールドがありません。");
    EXPECT_TRUE(none.isVisible());

    CFieldModDlg dlg(m_table);
    dlg.open();
    dlg.Grid()->SetCellChecked(1, 2, false);
    dlg.Grid()->SetTextMatrix(1, 3, QStringLiteral("x"));
    dlg.findChild<QPushButton*>("c2")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(m_table.m_aField[0]->m_nOutput, 1);
    EXPECT_EQ(m_table.m_aField[0]->m_strModName, "品番");
}
