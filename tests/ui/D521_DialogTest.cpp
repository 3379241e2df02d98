#include "dialogs/D521_Dialog.h"

#include "core/ZWT.h"
#include "dialogs/D5211_Page.h"
#include "dialogs/D5212_Page.h"
#include "dialogs/ListBoxExt.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "model/KSX.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M09_Initial.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrlEx.h"
#include "views/TreeProcessView.h"
#include "views/V52_FormView.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList Entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

const QStringList kPseudo{"!#ＤＢファイル番号", "!#ＤＢレコード番号", "!#ＤＢ最終レコード番号", "!#出力レコード番号",
                          "!#出力最終レコード番号"};

class D521_Dialog : public ::testing::Test {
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
    CMainFrame* Frame() const { return m_ui.Frame(); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    void Show(const QString& label)
    {
        m_ui.Click(m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive).value(0));
    }
    CV52_FormView* View() const { return qobject_cast<CV52_FormView*>(Frame()->GetFormView()); }
    CD521_Dialog* Palette()
    {
        if (!Frame()->GetPalette())
            Frame()->OnPalette();
        return Frame()->GetPalette();
    }
    QPushButton* Insert() { return Palette()->findChild<QPushButton*>("c1305"); }

    CUiTestApp m_ui;
};

// Window activation is asynchronous, also offscreen: each waits for the window system's answer.
bool ActivateAndFocus(QWidget* widget)
{
    widget->activateWindow();
    widget->setFocus();
    for (int i = 0; i < 200 && QApplication::focusWidget() != widget; ++i)
        QTest::qWait(10);
    return QApplication::focusWidget() == widget;
}

bool FocusComesTo(QWidget* widget)
{
    for (int i = 0; i < 200 && QApplication::focusWidget() != widget; ++i)
        QTest::qWait(10);
    return QApplication::focusWidget() == widget;
}

} // namespace

TEST_F(D521_Dialog, ListsTheUsedColumnsInStoredOrderThenThePseudoColumnsAndFollowTheDocument)
{
    Show("商品名");
    CD521_Dialog* palette = Palette();
    EXPECT_EQ(Entries(palette->ProcessedPage()->List()),
              QStringList({"価格表示", "分類英名", "入数", "索引", "管理番号", "説明文"}));

    // 在庫 out of use and よみ used after 分類: the list keeps the stored sequence of the used ones.
    auto& orders = Doc()->m_pFileProcess->m_pFldFormat->m_aOrder;
    orders[5]->m_nKSX = 0;
    std::swap(orders[2]->m_nKSX, orders[3]->m_nKSX);
    Frame()->RefreshPalettePage(0);
    EXPECT_EQ(Entries(palette->InputPage()->List()),
              QStringList({"商品コード", "商品名", "よみ", "分類", "価格", "説明"}) + kPseudo);

    // Another document (without columns) replaces the lists at once.
    m_ui.App().ResetDocument();
    Frame()->ResetViews();
    EXPECT_EQ(Entries(palette->InputPage()->List()), kPseudo);
    EXPECT_EQ(palette->ProcessedPage()->List()->count(), 0);
}

// 挿入 puts the name where the target's caret is and gives that editor the focus, its caret after
// the reference, so the keys typed next go on there; without a target the focus stays.
TEST_F(D521_Dialog, InsertsTheChosenNameIntoItsTargetAndGivesThatEditorTheFocus)
{
    Show("商品名");
    CStyleEditCtrlEx* editor = View()->Editor();
    CD521_Dialog* palette = Palette();
    CListBoxExt* list = palette->InputPage()->List();
    const QString original = editor->GetStyleBunText(false);
    const int inside = int(editor->GetDisplayText().indexOf("(商品名)")) + 2;
    struct Case {
        const char* what;
        int row; // -1: nothing chosen
        int caret;
        int target;
        bool inserted;
        bool editorFocused; // else the focus stays in the palette
    } cases[] = {
        {"nothing chosen", -1, 0, 1, false, false},
        {"the replace dialog, not shown", 3, 0, 2, false, false},
        {"caret inside a reference", 3, inside, 1, false, true},
        {"the statement editor", 3, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        editor->SetStyleBunText(original);
        editor->SelectRange(c.caret, c.caret);
        if (c.row < 0)
            list->clearSelection();
        else
            list->setCurrentRow(c.row);
        palette->SetInsertTarget(c.target);
        EXPECT_EQ(palette->findChild<QRadioButton*>(c.target == 1 ? "c1022" : "c1023")->isChecked(), true);
        ASSERT_TRUE(ActivateAndFocus(list)) << c.what;
        const QString before = editor->GetDisplayText();
        Insert()->click();
        EXPECT_EQ(editor->GetDisplayText() != before, c.inserted) << c.what;
        if (c.editorFocused) {
            EXPECT_TRUE(FocusComesTo(editor)) << c.what;
        } else {
            ProcessQueued();
            EXPECT_EQ(QApplication::focusWidget(), list) << c.what;
        }
    }
    EXPECT_TRUE(editor->GetDisplayText().startsWith("(分類)"));
    EXPECT_EQ(editor->textCursor().position(), QString("(分類)").size()); // after the reference
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_X); // typed on at the caret
    EXPECT_TRUE(editor->GetDisplayText().startsWith("(分類)x")) << editor->GetDisplayText().toStdString();

    // A double click inserts the item's name at once, and the focus goes to the editor too.
    editor->SelectRange(0, 0);
    ASSERT_TRUE(ActivateAndFocus(list));
    QListWidgetItem* item = list->item(0);
    list->setCurrentItem(item);
    emit list->itemDoubleClicked(item);
    EXPECT_TRUE(editor->GetDisplayText().startsWith("(商品コード)(分類)"));
    EXPECT_TRUE(FocusComesTo(editor));
}

TEST_F(D521_Dialog, IsShownByTheFieldPaletteRuleUnlessTheUserHidIt)
{
    // mode × shown view: wanted or not (the menu command follows the same rule).
    const struct {
        short mode;
        const char16_t* node;
        bool wanted;
    } table[] = {
        {0, u"商品名", true},  {0, u"分岐(価格帯で分ける)", false}, {0, u"高額商品", false}, {0, u"ファイル", false},
        {1, u"商品名", true},  {1, u"分岐(価格帯で分ける)", true},  {1, u"高額商品", true},  {1, u"スタイル処理", true},
        {1, u"ファイル", false}, {2, u"テスト実行", true},         {2, u"ファイル", true},
    };
    Show("商品名");
    CD521_Dialog* palette = Palette();
    Frame()->OnReplace();
    CReplaceStyleBunDlg* dlg = Frame()->GetReplaceDlg();
    QAction* command = Frame()->GetCommandRouter()->Action(32806);
    for (const auto& row : table) {
        Doc()->m_pInitial->m_ShowDialog.m_nFieldPalette = row.mode;
        Show(QString::fromUtf16(row.node));
        const std::string what = std::to_string(row.mode) + " " + QString::fromUtf16(row.node).toStdString();
        EXPECT_EQ(palette->isVisible(), row.wanted) << what;
        EXPECT_EQ(dlg->isVisible(), row.wanted) << what;
        Frame()->UpdateCommands();
        EXPECT_EQ(command->isEnabled(), row.wanted) << what;
        EXPECT_EQ(command->isChecked(), row.wanted) << what;
        EXPECT_EQ(Frame()->GetCommandRouter()->Action(57641)->isEnabled(), row.wanted) << what;
    }

    // Hidden by the user (the menu command, Esc): it stays hidden on statements.
    Doc()->m_pInitial->m_ShowDialog.m_nFieldPalette = 0;
    Show("商品名");
    ASSERT_TRUE(palette->isVisible());
    command->trigger();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(command->isChecked());
    Show("価格");
    EXPECT_FALSE(palette->isVisible());
    command->trigger();
    EXPECT_TRUE(palette->isVisible());
    QTest::keyClick(palette, Qt::Key_Return); // Enter does nothing
    EXPECT_TRUE(palette->isVisible());
    QTest::keyClick(palette, Qt::Key_Escape);
    EXPECT_FALSE(palette->isVisible());
    Show("商品名");
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(dlg->isVisible()); // the replace dialog keeps its own state
}
