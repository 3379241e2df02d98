// Qt's own texts in Japanese: the buttons of the message boxes as the messages name them, the
// menus of text boxes, and a start without the translation file.
#include "views/ToolkitTranslation.h"

#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/FileDialogEx.h"
#include "tests/support/TestEnv.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The button texts of a box of that type: Yes, No, OK, Retry, Cancel as far as it has them.
QStringList ButtonTexts(unsigned type)
{
    const std::unique_ptr<QMessageBox> box(CQtServices::CreateMessageBox(nullptr, QStringLiteral("本文"), QStringLiteral("ZWT"), type));
    QStringList texts;
    for (const QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Retry,
                                                QMessageBox::Cancel}) {
        if (QAbstractButton* button = box->button(b))
            texts << button->text();
    }
    return texts;
}

// The widget tests run with the translation that the program loads; a test that takes it away
// puts it back.
struct RestoreTranslation {
    ~RestoreTranslation() { CToolkitTranslation::Install(*qApp); }
};
} // namespace

TEST(ToolkitTranslation, BoxesAndTextBoxesSpeakJapanese)
{
    RestoreTranslation restore;
    const QString error = CToolkitTranslation::Install(*qApp);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const struct {
        unsigned type;
        QStringList buttons;
    } cases[] = {
        {MessageType::kYesNoCancel, {"はい(&Y)", "いいえ(&N)", "キャンセル"}},
        {MessageType::kYesNo, {"はい(&Y)", "いいえ(&N)"}},
        {MessageType::kOkCancel, {"OK", "キャンセル"}},
        {0x05, {"再試行(&R)", "キャンセル"}},
        {MessageType::kError, {"OK"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ButtonTexts(c.type), c.buttons) << c.type;
    // The encoding question names its buttons as they read on screen (the mnemonic underlined).
    const QString question = CStringTable::Load(190);
    for (const QString& button : ButtonTexts(MessageType::kYesNoCancel))
        EXPECT_TRUE(question.contains("[" + QString(button).remove(u'&') + "]")) << button.toStdString();

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->text().section(u'\t', 0, 0); // without the key
    EXPECT_TRUE(items.contains("コピー(&C)")) << items.join(", ").toStdString();
}

TEST(ToolkitTranslation, TheFileDialogsTypeColumnSpeaksJapanese)
{
    RestoreTranslation restore;
    ASSERT_TRUE(CToolkitTranslation::Install(*qApp).isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    CFileDialogEx dialog(1, true, QString(), QString(), QStringLiteral("すべてのファイル (*.*)|*.*||"));
    dialog.setDirectory(dir.path());
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex sub = model->index(dir.filePath("sub"), 2);
    ASSERT_TRUE(sub.isValid());
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "タイプ");
    EXPECT_EQ(sub.data().toString(), "フォルダ"); // Qt's own file has no entry for it
}

TEST(ToolkitTranslation, WithoutTheFileTheProgramStartsInEnglishWithOneLogLine)
{
    RestoreTranslation restore;
    CTestHome home;
    QTemporaryDir empty, recent;
    const QString error = CToolkitTranslation::Install(*qApp, empty.path());
    ASSERT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(empty.path() + "/qtbase_ja.qm")) << error.toStdString();
    EXPECT_EQ(ButtonTexts(MessageType::kYesNo), QStringList({"&Yes", "&No"}));

    CZWTApp app;
    app.SetRecentFileList(CRecentFileList(recent.filePath("recent.ini")));
    auto services = std::make_unique<CQtServices>();
    services->LogAtStart(error);
    CQtServices* qt = services.get();
    app.SetServices(std::move(services));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(qt->MainFrame(), nullptr);
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    EXPECT_EQ(log.count(error), 1) << log.toStdString();
    EXPECT_EQ(app.ExitInstance(), 100);
    app.SetServices(nullptr);
}
