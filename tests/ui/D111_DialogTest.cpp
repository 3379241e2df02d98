/*
 * Tests the dialog that lets the user pick a sheet of an Excel workbook. The fixture writes a
 * workbook with three sheets into the temporary home, and the tests open the dialog without
 * blocking and press its controls directly. The script queue is needed just for the message box
 * shown when no sheet can be listed.
 */
#include "dialogs/D111_Dialog.h"

#include "core/UiServices.h"
#include "tests/platform/XlsxFixture.h"
#include "tests/support/UiTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class D111_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start());
        m_book = m_ui.Home().FilePath(QStringLiteral("usr/work/book.xlsx"));
        // The names are not in alphabetical order, so a sorted list would fail the order test.
        ASSERT_TRUE(XlsxFixture::WriteWorkbook(m_book, {{"売上", ""}, {"在庫", ""}, {"a", ""}}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CUiTestApp m_ui;
    QString m_book;
};
} // namespace

TEST_F(D111_Dialog, ListsTheSheetsInWorkbookOrderAndOkTakesTheFirst)
{
    CD111_Dialog dlg(nullptr, m_book);
    dlg.open();
    auto* list = dlg.findChild<QComboBox*>("c1035");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "売上");
    EXPECT_EQ(list->itemText(2), "a");
    // Nothing is selected beforehand, so OK has to take the first entry.
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(dlg.GetSheetName(), "売上");
}

TEST_F(D111_Dialog, CancelAfterChoosingLeavesTheSheetEmpty)
{
    CD111_Dialog dlg(nullptr, m_book);
    dlg.open();
    // Moving off the first entry shows that a choice alone does not reach GetSheetName().
    dlg.findChild<QComboBox*>("c1035")->setCurrentIndex(1);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), 2);
    EXPECT_TRUE(dlg.GetSheetName().isEmpty());
}

TEST_F(D111_Dialog, AFileWithoutSheetsShowsTheMessageAndClosesByItself)
{
    const QString damaged = m_ui.Home().FilePath(QStringLiteral("usr/work/damaged.xlsx"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One file is not a workbook at all and the other is a workbook with no sheets; both must lead
    // to the same message.
    f.write("PK not a workbook");
    f.close();
    const QString empty = m_ui.Home().FilePath(QStringLiteral("usr/work/empty.xlsx"));
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(empty, {}));
    for (const QString& path : {damaged, empty}) {
        QString shown;
        // Queued before the dialog is built, since the box must have been answered by the time
        // open() returns.
        Script::Answer(MessageAnswer::kOk, &shown);
        CD111_Dialog dlg(nullptr, path);
        dlg.open();
        EXPECT_EQ(shown, QStringLiteral("Excel ファイルのシート名がありません。\nファイルを再確認してください。\nファイル名：") + path);
        // The dialog's closing is checked after queued events have run, not straight after open().
        ProcessQueued();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 2);
    }
}
