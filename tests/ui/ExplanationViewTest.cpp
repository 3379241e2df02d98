/*
 * Checks the read-only explanation pages that the main window shows for the folders of the tree.
 * The first test builds the six views without a window and compares heading, line count and line
 * ends. The other two run the whole app: one sends the copy command with the focus inside and
 * outside the text, the other clicks through the tree and expects no question, since these pages
 * have nothing to save.
 */
#include "core/ZWT.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"
#include "views/V00_FormView.h"
#include "views/V10_FormView.h"
#include "views/V20_FormView.h"
#include "views/V30_FormView.h"
#include "views/V50_FormView.h"
#include "views/V60_FormView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

TEST(ExplanationView, SixTextsJoinedWithCrLf)
{
    SFormViewContext context;
    const struct {
        // A factory instead of a finished view, so that each view is built in its own pass and
        // owned there by the unique_ptr.
        std::function<CExplanationView*()> make;
        const char16_t* heading;
        int lines;
        // Searched with a CR LF on both sides, so it has to be a whole line and cannot be the
        // first one.
        const char16_t* line; // one line that must be there, as written
    } table[] = {
        {[&] { return new CV00_FormView(context); }, u"KSX(ケルバラン形式スタイルシート)", 26,
         u"英数字や五十音だけでなく、画数順で並び替えができます。（２万字超の画数辞書搭載）"},
        {[&] { return new CV10_FormView(context); }, u"ファイルフォルダ", 13, u"（３）その後、PT-K7が起動され、サンプル文書を作成していただきます。"},
        {[&] { return new CV20_FormView(context); }, u"列データ加工", 9, u"（３）他の列の設定内容をコピー・ペーストで流用します。"},
        {[&] { return new CV30_FormView(context); }, u"レコードフォルダ", 8, u"２）ソート"},
        {[&] { return new CV50_FormView(context); }, u"スタイル処理", 13, u"複雑な条件設定を、ビジュアルに指定できます。"},
        {[&] { return new CV60_FormView(context); }, u"実行", 9, u"テスト実行のようにプレビュー表示はされません。"},
    };
    for (const auto& row : table) {
        std::unique_ptr<CExplanationView> view(row.make());
        SCOPED_TRACE(view->ClassName().toStdString());
        EXPECT_EQ(view->findChild<QLabel*>("c1126")->text(), QString::fromUtf16(row.heading));
        const QString text = view->Text();
        EXPECT_TRUE(text.endsWith("\r\n"));
        // Each CR LF contains one line feed, so equal counts here and in the next check mean that
        // no line feed stands alone.
        EXPECT_EQ(text.count("\r\n"), row.lines);
        EXPECT_EQ(text.count('\n'), row.lines); // no lone line feed
        EXPECT_TRUE(text.contains("\r\n" + QString::fromUtf16(row.line) + "\r\n"));
        auto* edit = view->findChild<QPlainTextEdit*>("c1286");
        EXPECT_TRUE(edit->isReadOnly());
        // QPlainTextEdit returns its lines joined by a single LF, so the CR LF of Text() is
        // reduced before comparing.
        EXPECT_EQ(edit->toPlainText(), QString(text).replace("\r\n", "\n"));
        EXPECT_FALSE(view->IsModified());
        // With nothing modified there is nothing to apply, and 0 lets the caller go on.
        EXPECT_EQ(view->ApplyIfModified(true), 0);
    }
    EXPECT_TRUE(CV00_FormView(context).Text().contains("\r\n\r\n●ＫＳＸ（ケルバラン形式スタイルシート）とは\r\n"));
    EXPECT_TRUE(CV00_FormView(context).Text().contains("複雑な条件設定を、ビジュアルに操作できます。"));
}

TEST(ExplanationView, CopyOnlyWhileTheTextHasTheFocus)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    // setFocus() gives a widget the focus only inside the active window, and the copy command
    // depends on it.
    QApplication::setActiveWindow(frame);
    auto* view = dynamic_cast<CExplanationView*>(frame->GetFormView());
    ASSERT_NE(view, nullptr);
    auto* edit = view->findChild<QPlainTextEdit*>("c1286");
    QTextCursor cursor = edit->textCursor();
    // The first call sets the anchor at 1 and the second moves the cursor to 4, which selects the
    // three characters 1 to 3.
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    // A known text, so that a copy that must not happen can be noticed.
    QApplication::clipboard()->setText("before");
    auto* copy = frame->findChild<QAction*>("command57634");

    ui.Tree()->setFocus();
    // Calls the view directly, so the refusal is tested in the view and does not rest on a
    // disabled menu entry.
    view->OnCommand(57634);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    edit->setFocus();
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    // mid(1, 3) matches the selection from 1 to 4. Positions in the edit and in Text() agree only
    // up to the first line end, which takes two characters here and one there.
    EXPECT_EQ(QApplication::clipboard()->text(), view->Text().mid(1, 3));
}

TEST(ExplanationView, LeavingNeverAsks)
{
    CDialogRunner::Reset();
    CUiTestApp ui;
    // Started with a job, so that the tree has a document whose pages can be left.
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    // Each click leaves the page opened by the one before. The input file comes last, and its page
    // is the one checked at the end.
    for (auto item : {CTreeProcessView::kFile, CTreeProcessView::kTextProcess, CTreeProcessView::kRecord,
                      CTreeProcessView::kStyle, CTreeProcessView::kExecution, CTreeProcessView::kInputFile}) {
        ui.Click(ui.Tree()->GetFixedItem(item));
    }
    EXPECT_TRUE(CDialogRunner::Ran().isEmpty());
    EXPECT_EQ(ui.Frame()->GetFormView()->ClassName(), "CV13_FormView");
}
