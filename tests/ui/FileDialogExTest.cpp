/*
 * Drives real CFileDialogEx objects and checks what they offer and what they return. The purpose
 * number and the open flag decide the entries of the encoding combo box, found by its object name
 * c1020. A closed dialog is then asked for its code, encoding name and path, and filter strings
 * split by bars are checked both as converted text and by their effect on a listed folder.
 */
#include "dialogs/ComboBoxExt.h"
#include "dialogs/FileDialogEx.h"
#include "tests/support/UiTestSupport.h"

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(FileDialogEx, EachPurposeOffersItsEncodings)
{
    const QStringList all{"自動選択", "シフトJIS", "Unicode", "UnicodeBE", "UTF-8"};
    // Both purpose and direction matter: 14 offers only Unicode when saving but only automatic
    // selection when opening. Where no entries are expected, selected is -1, the index a combo box
    // reports when nothing is current.
    const struct {
        short purpose;
        bool open;
        QStringList entries;
        int selected;
    } cases[] = {
        {0, true, {"自動選択"}, 0},  {3, true, all, 0},
        {7, false, {"シフトJIS", "Unicode"}, 1}, {22, false, {"Unicode"}, 0}, // the output table: only what it is written in
        {14, false, {"Unicode"}, 0}, {14, true, {"自動選択"}, 0},
        {19, false, {"Unicode"}, 0}, {9, true, all, 0},
        {23, true, {}, -1}, {-1, true, {}, -1}, {300, false, {}, -1},
    };
    for (const auto& c : cases) {
        CFileDialogEx dlg(c.purpose, c.open, "ksx", QString(), "すべて (*.*)|*.*||");
        auto* list = dlg.findChild<CComboBoxExt*>("c1020");
        ASSERT_NE(list, nullptr);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        EXPECT_EQ(shown, c.entries) << c.purpose;
        EXPECT_EQ(list->currentIndex(), c.selected) << c.purpose;
        EXPECT_EQ(list->isEnabled(), !c.entries.isEmpty());
        EXPECT_FALSE(shown.contains("UTF-8N"));
    }
}

TEST(FileDialogEx, OkReadsTheEncodingAndCancelLeavesIt)
{
    QTemporaryDir dir;
    // Brackets and the asterisk are wildcard syntax in name filters, so this name shows that the
    // chosen path comes back literally.
    const QString file = dir.filePath("表 [*] a.txt");
    ASSERT_TRUE(WriteAllBytes(file, "x"));
    // Both nonzero codes equal the entry's place in the five-entry list plus one: UTF-8 at index 4
    // gives 5, Unicode at index 2 gives 3. Cancelling gives 0 and an empty name even though index
    // 1 was picked first.
    const struct {
        short purpose;
        int pick; // index to choose; -1 leaves the preselection
        bool ok;
        short code;
        QString name;
    } cases[] = {
        {3, 4, true, 5, "UTF-8"}, {7, -1, true, 3, "Unicode"}, {3, 1, false, 0, ""}, {25, -1, true, 0, ""},
    };
    for (const auto& c : cases) {
        CFileDialogEx dlg(c.purpose, true, QString(), QString(), "テキスト (*.txt)|*.txt||");
        dlg.SetInitialFolder(dir.path());
        CDialogRunner::Reset();
        const int pick = c.pick;
        const bool ok = c.ok;
        // Queued before DoModal, since a modal call returns only once the dialog has been accepted
        // or rejected.
        CDialogRunner::Push([&, pick, ok](QDialog& d) {
            if (pick >= 0)
                d.findChild<CComboBoxExt*>("c1020")->setCurrentIndex(pick);
            if (!ok) {
                d.reject();
                return;
            }
            static_cast<QFileDialog&>(d).selectFile(file);
            d.accept();
        });
        EXPECT_EQ(dlg.DoModal(), c.ok ? 1 : 2);
        EXPECT_EQ(dlg.GetEncodingCode(), c.code);
        EXPECT_EQ(dlg.GetEncodingName(), c.name);
        if (c.ok) {
            EXPECT_EQ(dlg.GetPathName(), file);
        }
    }
}

TEST(FileDialogEx, FiltersBecomeNameFiltersThatIgnoreCase)
{
    EXPECT_EQ(CFileDialogEx::NameFilters("ケルバランスタイルシート (*.ksx)|*.ksx||"),
              QStringList{"ケルバランスタイルシート (*.ksx)"});
    // Semicolons become spaces, and the patterns are appended in parentheses only to the label
    // that lacks them.
    EXPECT_EQ(CFileDialogEx::NameFilters("Excel|*.xls;*.xlsx;*.xlsm|すべて (*.*)|*.*||"),
              (QStringList{"Excel (*.xls *.xlsx *.xlsm)", "すべて (*.*)"}));
    EXPECT_TRUE(CFileDialogEx::NameFilters("").isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(WriteAllBytes(dir.filePath("JOB.KSX"), "x"));
    ASSERT_TRUE(WriteAllBytes(dir.filePath("other.txt"), "x"));
    CFileDialogEx dlg(13, true, "ksx", QString(), "ケルバランスタイルシート (*.ksx)|*.ksx||");
    dlg.SetInitialFolder(dir.path());
    dlg.open();
    auto* model = dlg.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // QFileSystemModel fills its rows asynchronously, so this runs the event loop for up to 50 ×
    // 20 ms, stopping at the first row.
    for (int i = 0; i < 50 && model->rowCount(root) < 1; ++i)
        QTest::qWait(20);
    QStringList listed;
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex index = model->index(r, 0, root);
        // Files that the filters reject are disabled (or hidden) in the list.
        if (model->flags(index) & Qt::ItemIsEnabled)
            listed.append(model->fileName(index));
    }
    EXPECT_EQ(listed, QStringList{"JOB.KSX"});
    dlg.reject();
}
