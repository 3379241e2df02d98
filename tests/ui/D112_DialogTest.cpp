/*
 * Tests the dialog that moves columns between an available list on the left and a used list on the
 * right. It is opened without blocking, so the tests select rows, click buttons and read both
 * lists directly. Orders are compared as letter strings, and the final lists as pointers to the
 * fixture's columns.
 */
#include "dialogs/D112_Dialog.h"

#include "tests/support/UiTestSupport.h"
#include "tests/ui/ColumnUseFixture.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ColumnUseFixture;

TEST(D112_Dialog, UseAppendsOrLandsAfterTheLastSelectedUsedColumn)
{
    Columns c(QStringLiteral("abcdefghi"));
    CD112_Dialog dlg(nullptr, c.all, c.Pick("hi"), c.Pick("abcdefg"));
    dlg.open();
    auto& left = *dlg.findChild<QListWidget*>("c1129");
    auto& right = *dlg.findChild<QListWidget*>("c1130");
    EXPECT_FALSE(Button(dlg, 1131)->isEnabled());

    // The left selection is h and i, the right one c and f. The insertion point follows the last
    // selected row, 5, giving abcdef, hi, g with the new rows 6 and 7 selected.
    Select(left, {0, 1});
    Select(right, {2, 5});
    Button(dlg, 1131)->click();
    EXPECT_EQ(Names(right), "abcdefhig");
    EXPECT_EQ(SelectedRows(right), (QList<int>{6, 7}));
    EXPECT_EQ(Names(left), "");

    // Nothing selected on the right: appended.
    Select(right, {6});
    // Row 6 is h; sending it back leaves abcdefig. With the right selection cleared, h is appended
    // as row 8.
    Button(dlg, 1133)->click();
    right.clearSelection();
    Select(left, {0});
    Button(dlg, 1131)->click();
    EXPECT_EQ(Names(right), "abcdefigh");
    EXPECT_EQ(SelectedRows(right), (QList<int>{8}));

    Button(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(dlg.GetUsed(), c.Pick("abcdefigh"));
    EXPECT_TRUE(dlg.GetAvailable().isEmpty());
}

TEST(D112_Dialog, ReturnedColumnsGoBackToTheirPlaceAndNamelessOnesDisappear)
{
    Columns c(QStringLiteral("ab_cd"));
    // The nameless third definition is in c.all but in neither list. Returning everything must
    // give abcd, without an entry for it.
    CD112_Dialog dlg(nullptr, c.all, c.Pick("ad"), c.Pick("cb"));
    dlg.open();
    auto& left = *dlg.findChild<QListWidget*>("c1129");
    auto& right = *dlg.findChild<QListWidget*>("c1130");
    // Row 0 is c, which returns between a and d, its place in c.all, and comes out selected as row
    // 1.
    Select(right, {0});
    Button(dlg, 1133)->click(); // 不要
    EXPECT_EQ(Names(left), "acd");
    EXPECT_EQ(SelectedRows(left), (QList<int>{1}));
    EXPECT_EQ(Names(right), "b");

    Button(dlg, 1132)->click(); // 全て使用
    EXPECT_EQ(Names(right), "bacd");
    Button(dlg, 1134)->click(); // 全て不要
    EXPECT_EQ(Names(left), "abcd");
    EXPECT_TRUE(SelectedRows(left).isEmpty());
    EXPECT_FALSE(Button(dlg, 1134)->isEnabled());
    EXPECT_FALSE(Button(dlg, 1133)->isEnabled());
}

TEST(D112_Dialog, UpAndDownMoveOnlyAnUnbrokenRun)
{
    Columns c(QStringLiteral("abcde"));
    CD112_Dialog dlg(nullptr, c.all, {}, c.Pick("abcde"));
    dlg.open();
    auto& right = *dlg.findChild<QListWidget*>("c1130");
    const struct {
        QList<int> selected;
        bool up, down;
    } cases[] = {{{1, 3}, false, false}, {{0, 1}, false, true}, {{3, 4}, true, false}, {{2}, true, true}};
    // Rows 1 and 3 have a gap, so neither button works; 0 and 1 touch the top, 3 and 4 the bottom,
    // and 2 can go both ways.
    for (const auto& k : cases) {
        Select(right, k.selected);
        EXPECT_EQ(Button(dlg, 1135)->isEnabled(), k.up) << k.selected.first();
        EXPECT_EQ(Button(dlg, 1136)->isEnabled(), k.down) << k.selected.first();
    }
    // The run a, b steps below c as a block, giving cabde. Then d, e step above b, giving cadeb;
    // the selection follows both times.
    Select(right, {0, 1});
    Button(dlg, 1136)->click();
    EXPECT_EQ(Names(right), "cabde");
    EXPECT_EQ(SelectedRows(right), (QList<int>{1, 2}));
    Select(right, {3, 4});
    Button(dlg, 1135)->click();
    EXPECT_EQ(Names(right), "cadeb");
    EXPECT_EQ(SelectedRows(right), (QList<int>{2, 3}));
}

TEST(D112_Dialog, CancelAndEscapeEndWithTwoAndLeaveTheCallersListsAlone)
{
    Columns c(QStringLiteral("abc"));
    const CColumnUseLists::List used = c.Pick("ab");
    CD112_Dialog dlg(nullptr, c.all, c.Pick("c"), used);
    dlg.open();
    // A change is made first, so that cancelling has something to discard.
    Button(dlg, 1132)->click();
    Button(dlg, 2)->click();
    EXPECT_EQ(dlg.result(), 2);
    EXPECT_EQ(used, c.Pick("ab"));

    CD112_Dialog esc(nullptr, c.all, c.Pick("c"), used);
    esc.open();
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_EQ(esc.result(), 2);
}

