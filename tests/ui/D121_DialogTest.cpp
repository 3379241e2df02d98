/*
 * Checks the dialog that lists records with their new names: the text of its lines and counters,
 * and the value each way of closing leaves behind. The helpers find widgets by object name, so the
 * tests depend on those names. Both tests walk a table of cases and build a fresh dialog per case,
 * shown with open(), which returns at once so that the test can press keys and click.
 */
#include "dialogs/D121_Dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
QStringList Lines(CD121_Dialog& dlg)
{
    const auto* list = dlg.findChild<QListWidget*>("c1208");
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
QString Text(CD121_Dialog& dlg, const char* name) { return dlg.findChild<QLineEdit*>(name)->text(); }
QPushButton* Button(CD121_Dialog& dlg, const char* name) { return dlg.findChild<QPushButton*>(name); }
// sendEvent() hands the key straight to the widget and returns once it is handled, so neither an
// event loop nor keyboard focus matters.
void Press(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}
} // namespace

TEST(D121_Dialog, OneLinePerRecordInRunOrderWithItsCounts)
{
    // In the last case records counts the two labels and statements the one name. Its "%1" and
    // "a%2" must come out as typed, not be filled in as placeholders.
    const struct {
        QStringList labels, names;
        QStringList lines;
        const char* records;
        const char* statements;
        bool showEnabled;
    } cases[] = {
        {{"最小レコード", "平均レコード", "3/2"},
         {"最小レコード_1", "平均レコード", "Rec_no_3/2"},
         {"1.『最小レコード』　→　新規：『最小レコード_1』", "2.『平均レコード』　→　新規：『平均レコード』",
          "3.『3/2』　→　新規：『Rec_no_3/2』"},
         "3", "3", true},
        {{}, {}, {}, "0", "0", false},
        // A name list shorter than the labels is never read past: the name stays empty.
        {{"%1", "12"}, {"a%2"}, {"1.『%1』　→　新規：『a%2』", "2.『12』　→　新規：『』"}, "2", "1", true},
    };
    for (const auto& c : cases) {
        CD121_Dialog dlg(nullptr, c.labels, c.names);
        dlg.open();
        EXPECT_EQ(Lines(dlg), c.lines) << c.records;
        EXPECT_EQ(Text(dlg, "c1201"), c.records);
        EXPECT_EQ(Text(dlg, "c1209"), c.statements);
        EXPECT_EQ(Button(dlg, "c1207")->isEnabled(), c.showEnabled) << c.records;
        EXPECT_TRUE(Button(dlg, "c1039")->isEnabled());
    }
}

TEST(D121_Dialog, EachWayOutGivesItsPickAndEnterDoesNothing)
{
    const struct {
        const char* button; // or "Esc"
        int pick;
    } cases[] = {{"c1207", 1}, {"c1039", 2}, {"c2", 3}, {"Esc", 3}};
    for (const auto& c : cases) {
        CD121_Dialog dlg(nullptr, {"1"}, {"Rec_no_1"});
        dlg.open();
        Button(dlg, "c1039")->setFocus();
        // Return goes to the dialog while c1039 has the focus: it must neither close the dialog
        // nor click that button.
        Press(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << c.button;
        if (QString::fromLatin1(c.button) == "Esc")
            Press(&dlg, Qt::Key_Escape);
        else
            Button(dlg, c.button)->click();
        EXPECT_FALSE(dlg.isVisible()) << c.button;
        // result() is 2 for each way out, so only Result() tells the picks apart.
        EXPECT_EQ(dlg.result(), 2) << c.button;
        EXPECT_EQ(dlg.Result(), c.pick) << c.button;
    }
}
