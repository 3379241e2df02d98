// The message boxes of the interactive program: a short text under a long caption still gets a
// title bar that shows the caption whole. The folder chooser hands back the folder the user chose.
#include "views/QtServices.h"

#include "core/UiServices.h"
#include "dialogs/TextRoom.h"
#include "engine/E6403_ConversionTable.h"
#include "tests/engine/ConvTableInMemory.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/UiTestSupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

TEST(QtServices, ABoxIsAtLeastAsWideAsItsCaption)
{
    const struct {
        const char* caption;
        const char* text;
        unsigned type;
    } cases[] = {
        {"ZWT ペーストエラー", "貼り付けできません。", MessageType::kError},
        {"ZWT コピーエラー", "コピーできません。", MessageType::kError},
        {"ZWT スタイル文置換", "3 件置換しました。", MessageType::kInformation},
        {"ZWT", "上書きになるファイルが存在します。\n実行してもよろしいですか？", MessageType::kYesNo},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QMessageBox> box(
            CQtServices::CreateMessageBox(nullptr, QString::fromUtf8(c.text), QString::fromUtf8(c.caption), c.type));
        box->show();
        ProcessQueued();
        EXPECT_GE(box->width(), TextRoom::TitleWidth(*box)) << c.caption;
        box->hide();
    }
}

// A table whose script warns for every value and then dies: its box keeps the last lines of what
// the script wrote and fits an ordinary screen.
TEST(QtServices, AFailingTablesBoxFitsTheScreen)
{
    CModelTestApp app;
    CConvTableInMemory table(QStringLiteral("pl形式"), {{"warn 'w' x 10000, \"\\n\"; die \"値が読めません\" if $index == 1999;", ""}});
    const std::vector<CM030100_ConvTableFile*> files{table.Reference()};
    ASSERT_NE(CE6403_ConversionTable(QString(), files)
                  .ExecEach(2000, [](std::size_t) { return QStringView(u"値"); }, [](QStringView) {}),
              0);
    ASSERT_FALSE(app.Boxes().ShownTexts().isEmpty());
    const std::unique_ptr<QMessageBox> box(CQtServices::CreateMessageBox(
        nullptr, app.Boxes().ShownTexts().back(), QStringLiteral("ZWT 実行エラー"), MessageType::kError));
    box->show();
    ProcessQueued();
    const QFontMetrics metrics(box->font());
    EXPECT_LE(box->height(), 30 * metrics.lineSpacing()) << box->height();
    EXPECT_LE(box->width(), 120 * metrics.averageCharWidth()) << box->width();
    box->hide();
}

TEST(QtServices, TheFolderChooserReturnsTheFolderTheUserTypedOrPicked)
{
    CDialogRunner::Reset();
    QTemporaryDir dir;
    const QString out = QDir(dir.path()).filePath("out");
    ASSERT_TRUE(QDir().mkpath(out + "/x") && QDir().mkpath(out + "/y"));
    enum Accept { kChooseButton, kEnter };
    const struct {
        const char* what;
        QString typed;
        Accept accept;
        QString chosen;
    } cases[] = {
        {"the full path of a sub-folder, 選択", out + "/x", kChooseButton, out + "/x"},
        {"the full path of a sub-folder, Enter", out + "/x", kEnter, out + "/x"},
        {"a sub-folder's name", "y", kChooseButton, out + "/y"},
        {"nothing: the folder shown", "", kChooseButton, out},
    };
    CQtServices services;
    for (const auto& c : cases) {
        CDialogRunner::Push([&c](QDialog& dlg) {
            auto* edit = dlg.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            // Typed as a user types, into the focused name box of the active dialog.
            dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
            edit->setFocus();
            QTest::keyClicks(edit, c.typed);
            if (c.accept == kEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
        });
        EXPECT_EQ(services.SelectFolder(QStringLiteral("フォルダの選択"), out), c.chosen) << c.what;
    }
    // A folder picked in the list.
    CDialogRunner::Push([&out](QDialog& dlg) {
        static_cast<QFileDialog&>(dlg).selectFile(out + "/y");
        dlg.accept();
    });
    EXPECT_EQ(services.SelectFolder(QStringLiteral("フォルダの選択"), out), out + "/y");
    Script::Cancel();
    EXPECT_EQ(services.SelectFolder(QStringLiteral("フォルダの選択"), out), QString());
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
}
