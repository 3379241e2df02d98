/*
 * Checks CD411_Dialog, which edits one sort key: its column, its direction and its list of order
 * tables. The key goes in as CSortKeyDialogValues and, after OK, comes out through TakeValues, so
 * the dialog works apart from the key in the document. The columns on offer come from ColumnOrder,
 * which follows the m_nKSX numbers of the document's fields.
 */
#include "dialogs/D411_Dialog.h"

#include "core/ZWT.h"
#include "dialogs/ComboBoxExt.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M03_SortKeys.h"
#include "tests/support/UiTestSupport.h"
#include "views/GridCtrl.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class D411_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start({m_ui.WriteExampleJob()}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CKSX& Doc() { return *m_ui.App().GetDocument(); }
    // The values of the example's first key: 分類, ascending, with its stroke-count table.
    CSortKeyDialogValues FirstKey() { return Doc().m_pSortKeys->GetField(0)->GetDialogValues(); }
    template <class T = QPushButton> static T* Child(QWidget* w, const char* name) { return w->findChild<T*>(name); }

    CUiTestApp m_ui;
};

} // namespace

TEST_F(D411_Dialog, OffersTheUsedColumnsUpToTheFirstGapInTheirOrder)
{
    CM0102_FldFormat& fields = *Doc().m_pFileProcess->m_pFldFormat;
    // Zero means not used. The numbers 1 and 2 are followed by 4, so the sequence breaks at 3 and
    // the fourth field is not offered.
    const int kept[] = {1, 2, 0, 4, 0, 0, 0}; // orders of use 1, 2 and 4
    // Fields beyond the array are set to 0 as well, or the example's own numbers could fill the
    // gap at 3.
    for (size_t i = 0; i < fields.m_aOrder.size(); ++i)
        fields.m_aOrder[i]->m_nKSX = i < std::size(kept) ? kept[i] : 0;
    EXPECT_EQ(CD411_Dialog::ColumnOrder(Doc()), (QStringList{"商品コード", "商品名"}));

    // A new key: nothing chosen, ascending, OK only once a column is chosen.
    CD411_Dialog dlg(Doc(), CSortKeyDialogValues{});
    dlg.open();
    auto* list = Child<CComboBoxExt>(&dlg, "c1253");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(Child<QRadioButton>(&dlg, "c1251")->isChecked());
    EXPECT_FALSE(Child(&dlg, "c1")->isEnabled());
    list->setCurrentIndex(1);
    emit list->activated(1);
    Child<QRadioButton>(&dlg, "c1252")->click();
    // click() does nothing on a disabled button, so the test stops here if the choice has not
    // enabled OK.
    ASSERT_TRUE(Child(&dlg, "c1")->isEnabled());
    Child(&dlg, "c1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const CSortKeyDialogValues values = dlg.TakeValues();
    EXPECT_EQ(values.name, "商品名");
    EXPECT_EQ(values.order, 1);
    EXPECT_TRUE(values.tables.empty());
}

TEST_F(D411_Dialog, AStoredNameTheListLacksIsKeptAndOkStaysEnabled)
{
    CSortKeyDialogValues key = FirstKey();
    key.name = QStringLiteral("旧列名");
    key.order = 1;
    CD411_Dialog dlg(Doc(), std::move(key));
    dlg.open();
    // No entry is selected, as with a new key, but here the stored name is enough to keep OK
    // enabled.
    EXPECT_EQ(Child<CComboBoxExt>(&dlg, "c1253")->currentIndex(), -1);
    EXPECT_TRUE(Child<QRadioButton>(&dlg, "c1252")->isChecked());
    auto* grid = Child<CGridCtrl>(&dlg, "c1312");
    // The heading takes row 0, so two rows mean one table, in row 1.
    ASSERT_EQ(grid->GetRows(), 2);
    EXPECT_EQ(grid->GetTextMatrix(1, 1), "画数.txt");
    Child(&dlg, "c1")->click();
    const CSortKeyDialogValues values = dlg.TakeValues();
    EXPECT_EQ(values.name, "旧列名");
    ASSERT_EQ(values.tables.size(), 1u);
    EXPECT_EQ(values.tables[0]->GetName(), "画数.txt");
}

TEST_F(D411_Dialog, AddStartsInTheSortTablesFolderAndCancelLeavesTheKeysTables)
{
    CD411_Dialog dlg(Doc(), FirstKey());
    dlg.open();
    EXPECT_EQ(Child<CComboBoxExt>(&dlg, "c1253")->currentText(), "分類");
    const QString table = Doc().m_pSortKeys->GetField(0)->GetTable(0)->GetFilePath();
    QString folder;
    QStringList listed;
    // Capturing by reference works because the script runs inside the click on c1220, while these
    // locals still exist.
    CDialogRunner::Push([&](QDialog& files) {
        folder = static_cast<QFileDialog&>(files).directory().absolutePath();
        // What the first filter lists there: the shipped stroke table among them.
        const QString filter = static_cast<QFileDialog&>(files).selectedNameFilter();
        // Takes the text after the last opening bracket, drops the closing one and splits at
        // spaces: Text (*.txt *.csv) gives *.txt and *.csv.
        const QStringList patterns = filter.section(u'(', -1).chopped(1).split(u' ', Qt::SkipEmptyParts);
        listed = QDir(folder).entryList(patterns, QDir::Files);
        auto* list = files.findChild<CComboBoxExt*>("c1020");
        list->setCurrentIndex(list->findText("自動選択"));
        // This is the file the key already has; it is accepted a second time and appears in row 2
        // below the first.
        static_cast<QFileDialog&>(files).selectFile(table);
        files.accept();
    });
    Child(&dlg, "c1220")->click();
    EXPECT_TRUE(folder.endsWith("/ソート用")) << folder.toStdString();
    EXPECT_TRUE(listed.contains("総画数.txt")) << listed.join(", ").toStdString();
    auto* grid = Child<CGridCtrl>(&dlg, "c1312");
    ASSERT_EQ(grid->GetRows(), 3);
    EXPECT_EQ(grid->GetTextMatrix(2, 1), "画数.txt");
    Child(&dlg, "c2")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The grid showed two tables when c2 was pressed, yet the key in the document still has one.
    EXPECT_EQ(Doc().m_pSortKeys->GetField(0)->GetTableCount(), 1);
}
