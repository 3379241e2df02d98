/*
 * Drives the condition dialogs CD311_Dialog and CD531_Dialog through their widgets, on the columns
 * of an example job. Qt raises activated and textEdited for user input and not for setCurrentIndex
 * or setText, so the tests set a widget and then emit the signal themselves. Pressing c1 either
 * closes the dialog, after which Result holds the five texts, or shows a message and leaves it
 * open.
 */
#include "dialogs/D311_Dialog.h"
#include "dialogs/D531_Dialog.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "tests/support/UiTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Texts = CM0200_FieldItem::Texts;

// A failed ASSERT leaves just this function, so after a missing entry the calling test still runs
// on and later expectations may fail too.
void Choose(QDialog& dlg, const char* combo, const QString& text)
{
    auto* box = dlg.findChild<QComboBox*>(combo);
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    // The index is set before the signal so that a slot reading the combo box sees the new entry.
    box->setCurrentIndex(i);
    emit box->activated(i);
}

class D311_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start({m_ui.WriteExampleJob()}));
    }
    void TearDown() override { EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()); }
    CKSX& Doc() { return *m_ui.App().GetDocument(); }
    CZWTINI& Ini() { return *m_ui.App().GetINI(); }
    CUiTestApp m_ui;
};

} // namespace

TEST_F(D311_Dialog, ANewConditionIsComposedThroughTheListsAndOkReturnsIt)
{
    CD311_Dialog dlg(nullptr, nullptr, Doc(), Ini());
    dlg.open();
    auto* ok = dlg.findChild<QPushButton*>("c1");
    auto* value = dlg.findChild<QLineEdit*>("c1351");
    EXPECT_EQ(dlg.findChild<QComboBox*>("c1289")->currentText(), "#ＤＢレコード番号");
    EXPECT_EQ(value->text(), "0");
    EXPECT_TRUE(ok->isEnabled());

    // The column goes first, then the target, because each affects what the lists after it offer.
    Choose(dlg, "c1289", "価格");
    Choose(dlg, "c1290", "の数字が");
    EXPECT_EQ(dlg.findChild<QComboBox*>("c1291")->currentText(), "【特定数値】");
    value->setText("1000");
    emit value->textEdited("1000");
    Choose(dlg, "c1292", "より大きい");
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Result(), (Texts{"価格", "の数字が", "【特定数値】", "1000", "より大きい"}));
}

TEST_F(D311_Dialog, AMalformedSetShowsItsMessageAndKeepsTheDialogOpen)
{
    // The hyphen in ab- has no character after it, which makes the set malformed although OK can
    // still be pressed.
    const Texts item{"分類", "のデータが", "【いずれかの文字】", "ab-", "を含む"};
    CD311_Dialog dlg(nullptr, &item, Doc(), Ini());
    dlg.open();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(shown.startsWith("【いずれかの文字】「文字/数値(A)」の文字書式例"));
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1351")->text(), "ab-");

    auto* value = dlg.findChild<QLineEdit*>("c1351");
    // No second answer is queued: the corrected set must be accepted without a box, or TearDown
    // reports it.
    value->setText("A-C山川海");
    emit value->textEdited("A-C山川海");
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(D311_Dialog, CancelReturnsNothingAndNumbersThatReadAsZeroKeepOkOff)
{
    CD311_Dialog dlg(nullptr, nullptr, Doc(), Ini());
    dlg.open();
    auto* value = dlg.findChild<QLineEdit*>("c1351");
    for (const char* text : {"00", "abc", ""}) {
        value->setText(text);
        emit value->textEdited(text);
        EXPECT_FALSE(dlg.findChild<QPushButton*>("c1")->isEnabled()) << text;
    }
    dlg.findChild<QPushButton*>("c2")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(D311_Dialog, FlowConditionsOfferTheLastLineAndProcessedColumns)
{
    CD531_Dialog dlg(nullptr, nullptr, Doc(), Ini());
    dlg.open();
    EXPECT_EQ(dlg.windowTitle(), "ZWT:条件詳細設定");
    EXPECT_EQ(dlg.findChild<QComboBox*>("c1289")->itemText(0), "#出力レコード番号");
    Choose(dlg, "c1291", "最終行");
    EXPECT_EQ(dlg.findChild<QComboBox*>("c1292")->count(), 2);
    EXPECT_FALSE(dlg.findChild<QLineEdit*>("c1351")->isEnabled());
    // A new column resets the parts after it, so pressing OK straight away returns the defaults
    // for 価格 and no longer 最終行.
    Choose(dlg, "c1289", "価格");
    EXPECT_GE(dlg.findChild<QComboBox*>("c1291")->findText("「加工列名：価格表示」のデータ"), 0);
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_EQ(dlg.Result(), (Texts{"価格", "のデータが", "【存在】", "", "する"}));
}
