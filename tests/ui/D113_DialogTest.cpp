/*
 * Tests the dialog that builds a layout from a column list, where a column may be used more than
 * once. Choose() returns after the dialog has ended, so the clicks and checks run in a handler
 * queued before the call. The layout is passed in and changed in place on OK.
 */
#include "dialogs/D113_Dialog.h"

#include "tests/support/UiTestSupport.h"
#include "tests/ui/ColumnUseFixture.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ColumnUseFixture;

TEST(D113_Dialog, AddCopiesAndMayListAColumnTwiceWhileTheLeftStays)
{
    Columns c(QStringLiteral("abc"));
    CColumnUseLists::List layout = c.Pick("c");
    CDialogRunner::Reset();
    CDialogRunner::Push([](QDialog& dlg) {
        auto& left = *dlg.findChild<QListWidget*>("c1130");
        auto& right = *dlg.findChild<QListWidget*>("c1137");
        // The first add turns c into cab with rows 1 and 2 selected; the second inserts after
        // those and gives cabab.
        Select(left, {0, 1});
        Button(dlg, 1131)->click();
        Button(dlg, 1131)->click(); // after the selected copies, again
        EXPECT_EQ(Names(left), "abc");
        EXPECT_EQ(SelectedRows(left), (QList<int>{0, 1}));
        EXPECT_EQ(Names(right), "cabab");
        EXPECT_EQ(SelectedRows(right), (QList<int>{3, 4}));
        // Rows 0 and 2 are c and b, so aab remains, and b and c are selected on the left as rows 1
        // and 2.
        Select(right, {0, 2});
        Button(dlg, 1133)->click(); // 削除: the removed columns come out selected on the left
        EXPECT_EQ(Names(right), "aab");
        EXPECT_EQ(SelectedRows(left), (QList<int>{1, 2}));
        Button(dlg, 1)->click();
    });
    EXPECT_EQ(CD113_Dialog::Choose(nullptr, c.all, layout), 1);
    EXPECT_EQ(layout, c.Pick("aab"));

    // The layout is emptied inside the dialog and then cancelled; the caller must still have aab.
    CDialogRunner::Push([](QDialog& dlg) {
        Button(dlg, 1132)->click();
        Button(dlg, 1134)->click();
        Button(dlg, 2)->click();
    });
    EXPECT_EQ(CD113_Dialog::Choose(nullptr, c.all, layout), 2);
    EXPECT_EQ(layout, c.Pick("aab"));
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty());
}
