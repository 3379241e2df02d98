// The message boxes of the interactive program: a short text under a long caption still gets a
// title bar that shows the caption whole.
#include "views/QtServices.h"

#include "core/UiServices.h"
#include "dialogs/TextRoom.h"
#include "tests/support/UiTestSupport.h"

#include <QMessageBox>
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
