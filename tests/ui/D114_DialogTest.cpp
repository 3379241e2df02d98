/*
 * Tests the result dialog that shows four totals and the path of a log file, and opens that log on
 * request. The dialog is opened without blocking; keys are sent to it directly and message boxes
 * are read back from the test application. A replaceable opener stands in for launching the log.
 */
#include "dialogs/D114_Dialog.h"

#include "tests/model/ModelTestApp.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
QString Text(CD114_Dialog& dlg, const char* name) { return dlg.findChild<QLineEdit*>(name)->text(); }
} // namespace

TEST(D114_Dialog, TotalsWithThousandsSeparatorsAndTheLogPath)
{
    CModelTestApp app;
    const QString log = app.Folder() + "サンプル作成結果.txt";
    // The second and third totals land in c1203 and c1202, so the argument order does not follow
    // the control numbers.
    CD114_Dialog dlg(nullptr, 999, 12345, 3, 5'000'000'000LL, log);
    dlg.open();
    EXPECT_EQ(Text(dlg, "c1201"), "999");
    EXPECT_EQ(Text(dlg, "c1203"), "12,345");
    EXPECT_EQ(Text(dlg, "c1202"), "3");
    EXPECT_EQ(Text(dlg, "c1204"), "5,000,000,000"); // past 32 bits
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1205")->toolTip(), log);

    // Enter does nothing; Escape ends with 2.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers before it returns, so visibility can be checked at once.
    QCoreApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(dlg.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 2);
}

TEST(D114_Dialog, DetailOpensTheLogAndAFailingOpenerShows229WithTheDialogStaying)
{
    CModelTestApp app;
    const QString log = app.Folder() + "結果.txt";
    // Despite the variable's name, 0 means the log was opened, and 1 is a failure that must bring
    // up the message.
    for (const int opened : {0, 1}) {
        CD114_Dialog dlg(nullptr, 1, 2, 3, 4, log);
        QString asked;
        // The opener captures by reference and is called during the click below, while `asked` and
        // `opened` are still alive.
        dlg.SetOpener([&](const QString& path) {
            asked = path;
            return opened;
        });
        dlg.open();
        // Both rounds share one application, so the count taken here separates this round's
        // messages from earlier ones.
        const qsizetype before = app.Boxes().ShownTexts().size();
        dlg.findChild<QPushButton*>("c1206")->click();
        EXPECT_EQ(asked, log);
        EXPECT_TRUE(dlg.isVisible());
        const QStringList shown = app.Boxes().ShownTexts().mid(before);
        if (opened == 0) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.front(), QStringLiteral("指定されたファイル拡張子に関連付けられたアプリケーションがありません。"));
        }
        // The dialog still ends normally with 2 after either outcome.
        dlg.findChild<QPushButton*>("c2")->click();
        EXPECT_EQ(dlg.result(), 2);
    }
}
