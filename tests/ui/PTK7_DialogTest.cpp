/*
 * Opens the dialog for real, acts on it from inside its own event loop and checks the number
 * exec() returns. The answers are 4, 7 and 2 for the three buttons, and Escape, close() and
 * reject() share the cancel answer 2.
 */
#include "dialogs/PTK7_Dialog.h"

#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Runs the dialog modally and acts on it once it is shown.
int RunWith(const std::function<void(CPTK7_Dialog&)>& act)
{
    CPTK7_Dialog dialog;
    // exec() blocks, so the action is queued first and runs when the dialog's loop starts. The
    // references it captures stay valid because RunWith returns after that loop ends.
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    return dialog.exec();
}

void Press(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

QPushButton* Button(CPTK7_Dialog& d, const char* name) { return d.findChild<QPushButton*>(name); }
} // namespace

TEST(PTK7_Dialog, EachButtonGivesItsAnswer)
{
    const struct {
        const char* button;
        int result;
    } cases[] = {{"buttonRetry", 4}, {"buttonEnd", 7}, {"buttonCancel", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(RunWith([&](CPTK7_Dialog& d) { Button(d, c.button)->click(); }), c.result) << c.button;
}

TEST(PTK7_Dialog, EnterDoesNothingAndEscapeOrCloseCancels)
{
    EXPECT_EQ(RunWith([](CPTK7_Dialog& d) {
                  Button(d, "buttonRetry")->setFocus();
                  Press(&d, Qt::Key_Return);
                  Press(Button(d, "buttonRetry"), Qt::Key_Enter);
                  EXPECT_TRUE(d.isVisible());
                  // Still 0, the value exec() starts with: neither key gave an answer, not even
                  // Enter on the focused retry button.
                  EXPECT_EQ(d.result(), 0);
                  Press(&d, Qt::Key_Escape);
              }),
              2);
    EXPECT_EQ(RunWith([](CPTK7_Dialog& d) { d.close(); }), 2);
    EXPECT_EQ(RunWith([](CPTK7_Dialog& d) {
                  EXPECT_EQ(d.windowTitle(), QStringLiteral("ZWT:PT-K7 起動確認"));
                  EXPECT_FALSE(Button(d, "buttonOk")->isVisible());
                  d.reject();
              }),
              2);
}
