#include "views/V21_FormView.h"

#include "dialogs/D210_Dialog.h"
#include "dialogs/D211_Page.h"
#include "model/M0402_NewField.h"
#include "model/M040201_InField.h"
#include "model/M04020401_Prefix.h"
#include "model/M04020402_Suffix.h"
#include "model/M040204_AdditionalWord.h"
#include "views/StyleEditCtrlEx.h"
#include "views/ViewDialogLinks.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "model/M04_TextProcess.h"
#include "model/NewFieldDialogValues.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

class V21_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
        // The dialog is faked: it records the page and, when given a name, fills a new column.
        CV21_FormView::SetColumnDialog([this](CKSX&, CNewFieldDialogValues& values, const QStringList& names, int page,
                                              bool nameFixed, QWidget*) {
            m_pages.append(page);
            m_nameFixed.append(nameFixed);
            m_names = names;
            if (m_next.isEmpty())
                return int(QDialog::Rejected);
            const std::pair<QString, QString> next = m_next.takeFirst();
            values.name = next.first;
            values.inFields = {next.second};
            values.words.prefix.word = QStringLiteral("【");
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        CV21_FormView::SetColumnDialog(nullptr);
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CV21_FormView* Show()
    {
        const auto found = m_ui.Tree()->findItems(QStringLiteral("処理内容一覧"), Qt::MatchExactly | Qt::MatchRecursive);
        m_ui.Click(found.value(0));
        auto* view = qobject_cast<CV21_FormView*>(m_ui.Frame()->GetFormView());
        if (view != nullptr)
            m_grid = view->findChild<CGridCtrl*>("c1313");
        return view;
    }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    // Mouse clicks on a grid cell as the user makes them, through the window system; fixed cells
    // are clicked in the fixed view.
    void ClickCell(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const auto [viewport, at] = GridCell(*m_grid, row, col);
        ClickThroughWindow(viewport, at, modifiers);
    }
    void DoubleClickCell(int row, int col)
    {
        const auto [viewport, at] = GridCell(*m_grid, row, col);
        DoubleClickThroughWindow(viewport, at);
    }
    void Press(CV21_FormView* view, const char* button) { view->findChild<QPushButton*>(button)->click(); }
    bool Enabled(CV21_FormView* view, const char* button) { return view->findChild<QPushButton*>(button)->isEnabled(); }
    // Adds a column through the faked dialog; it lands after the selected row or at the end.
    void Add(CV21_FormView* view, const QString& name, const QString& input = QStringLiteral("商品名"))
    {
        m_next.append(std::pair(name, input));
        Press(view, "c1048");
    }
    QStringList Names(const CV21_FormView* view) const
    {
        QStringList names;
        for (const auto& field : view->WorkingList().fields)
            names.append(field->GetName());
        return names;
    }
    QStringList Column(int col) const
    {
        QStringList texts;
        for (int r = 1; r < m_grid->GetRows(); ++r)
            texts.append(m_grid->GetTextMatrix(r, col));
        return texts;
    }

    CUiTestApp m_ui;
    QString m_job;
    CGridCtrl* m_grid = nullptr;
    QList<std::pair<QString, QString>> m_next;
    QList<int> m_pages;
    QList<bool> m_nameFixed;
    QStringList m_names;
};

const QStringList kExample = {"価格表示", "分類英名", "入数", "索引", "管理番号", "説明文"};

} // namespace

TEST_F(V21_FormView, ShowsEveryProcessedColumnWithItsSummary)
{
    CV21_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_grid->GetFixedCols(), 3);
    EXPECT_EQ(Column(1), kExample);
    const QStringList row3 = {"3", "入数", "商品名", "あり", "", "入数：●"};
    const QStringList row1 = {"1", "価格表示", "価格", "なし", "価格.txt", "●円"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m_grid->GetTextMatrix(3, c), row3[c]) << c;
        EXPECT_EQ(m_grid->GetTextMatrix(1, c), row1[c]) << c;
    }
    EXPECT_EQ(m_grid->GetTextMatrix(5, 2), "商品コード"); // the first of two input columns
    // Nothing selected: only 追加.
    for (const char* button : {"c1045", "c1046", "c1047", "c1049", "c1050", "c1051"})
        EXPECT_FALSE(Enabled(view, button)) << button;
    EXPECT_TRUE(Enabled(view, "c1048"));
}

TEST_F(V21_FormView, ChangeOpensThePageOfASingleSelectedCell)
{
    CV21_FormView* view = Show();
    struct Case {
        int col;
        int page;
    };
    for (const Case& c : {Case{3, 1}, Case{4, 2}, Case{5, 3}}) {
        ClickCell(2, c.col);
        ASSERT_TRUE(Enabled(view, "c1049")) << c.col;
        Press(view, "c1049");
        EXPECT_EQ(m_pages.value(m_pages.size() - 1), c.page) << c.col;
    }
    ClickCell(2, 1); // a fixed cell picks the row: page 0
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    Press(view, "c1049");
    EXPECT_EQ(m_pages.last(), 0);
    EXPECT_EQ(m_names, kExample);
    ClickCell(2, 3);
    ClickCell(2, 4, Qt::ControlModifier); // two cells of a row: no change
    EXPECT_FALSE(Enabled(view, "c1049"));
    EXPECT_FALSE(view->IsModified()); // a cancelled dialog changes nothing

    // A double click acts as 変更 on the cell: a data cell's page, the row's for a fixed cell.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{5, 3}}) {
        const qsizetype before = m_pages.size();
        DoubleClickCell(4, c.col);
        ASSERT_EQ(m_pages.size(), before + 1) << c.col;
        EXPECT_EQ(m_pages.last(), c.page) << c.col;
    }
    m_next.append({QStringLiteral("索引2"), QStringLiteral("商品名")});
    DoubleClickCell(4, 4);
    EXPECT_EQ(Names(view).value(3), "索引2");
    EXPECT_TRUE(view->IsModified());
}

TEST_F(V21_FormView, AColumnTheStatementsUseOpensWithItsNameFixed)
{
    CV21_FormView* view = Show();
    ClickCell(5, 1); // 管理番号, referenced by the statement 商品名
    Press(view, "c1049");
    ASSERT_FALSE(m_nameFixed.isEmpty());
    EXPECT_TRUE(m_nameFixed.last());

    Add(view, QStringLiteral("新列"));
    const int row = int(Names(view).indexOf(QStringLiteral("新列"))) + 1;
    ASSERT_GT(row, 0);
    ClickCell(row, 1);
    Press(view, "c1049");
    EXPECT_FALSE(m_nameFixed.last()); // used nowhere yet
}

TEST_F(V21_FormView, AddInsertsAfterTheSelectedRowAndChangeRewritesIt)
{
    CV21_FormView* view = Show();
    ClickCell(2, 0);
    Add(view, "新列");
    EXPECT_EQ(Names(view).mid(1, 3), (QStringList{"分類英名", "新列", "入数"}));
    EXPECT_EQ(view->SelectedRows(), QList<int>{3});
    EXPECT_EQ(Column(0).last(), "7");
    EXPECT_EQ(m_grid->GetTextMatrix(3, 5), "【●");
    EXPECT_TRUE(Enabled(view, "c1050"));

    ClickCell(3, 5);
    m_next.append(std::pair<QString, QString>("新列", "よみ"));
    Press(view, "c1049");
    EXPECT_EQ(m_grid->GetTextMatrix(3, 2), "よみ");
    Press(view, "c1050");
    EXPECT_FALSE(view->IsModified());
    ASSERT_EQ(Doc()->m_pTextProcess->GetCount(), 7);
    EXPECT_EQ(Doc()->m_pTextProcess->GetNewField(2)->GetName(), "新列");
    EXPECT_EQ(Doc()->m_pTextProcess->GetNewField(2)->m_nNum, 3);
    EXPECT_TRUE(Doc()->m_bModified);
}

TEST_F(V21_FormView, UpAndDownMoveTheRowAndStopAtTheEnds)
{
    CV21_FormView* view = Show();
    ClickCell(1, 0);
    EXPECT_FALSE(Enabled(view, "c1045"));
    Press(view, "c1046");
    EXPECT_EQ(Names(view).mid(0, 2), (QStringList{"分類英名", "価格表示"}));
    EXPECT_EQ(Column(1).mid(0, 2), (QStringList{"分類英名", "価格表示"}));
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    ClickCell(6, 0);
    EXPECT_FALSE(Enabled(view, "c1046"));
    Press(view, "c1045");
    EXPECT_EQ(Names(view).mid(4), (QStringList{"説明文", "管理番号"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(V21_FormView, DeleteAsksAndIsRefusedForAColumnInUse)
{
    CV21_FormView* view = Show();
    Add(view, "未使用");
    ClickCell(7, 0);
    QString shown;
    Script::Answer(MessageAnswer::kNo, &shown);
    Press(view, "c1047");
    EXPECT_EQ(shown, "加工列名「未使用」をリストから削除しますか？");
    EXPECT_EQ(Names(view).size(), 7);

    // Several rows, one of them named by a statement: refused and nothing is deleted.
    ClickCell(4, 0);
    ClickCell(7, 0, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedRows(), (QList<int>{4, 7}));
    shown.clear();
    Script::Answer(MessageAnswer::kYes, &shown);
    Script::Answer(MessageAnswer::kOk, &shown);
    Press(view, "c1047");
    EXPECT_EQ(shown, "これら2個の項目をリストから削除しますか？加工列名「索引」は使用中ですので削除できません。");
    EXPECT_EQ(Names(view).size(), 7);
    EXPECT_EQ(Column(1).size(), 7);

    // The last two rows of the list: the new last row is selected.
    ClickCell(7, 0);
    Add(view, "未使用2");
    ClickCell(7, 0);
    ClickCell(8, 0, Qt::ControlModifier);
    Script::Answer(MessageAnswer::kYes);
    Press(view, "c1047");
    EXPECT_EQ(Names(view), kExample);
    EXPECT_EQ(view->SelectedRows(), QList<int>{6});
}

TEST_F(V21_FormView, AnEmptyListOffersOnlyAddAndDeletingEveryRowLeavesNoCurrentCell)
{
    Doc()->m_pTextProcess->m_aNewField.clear();
    CV21_FormView* view = Show();
    EXPECT_EQ(m_grid->GetRows(), 1);
    for (const char* button : {"c1045", "c1046", "c1047", "c1049", "c1050", "c1051"})
        EXPECT_FALSE(Enabled(view, button)) << button;
    Add(view, "甲");
    Add(view, "乙");
    ClickCell(1, 3);
    ClickCell(2, 5, Qt::ShiftModifier); // a dragged range over both rows
    EXPECT_EQ(view->SelectedRows(), (QList<int>{1, 2}));
    EXPECT_FALSE(Enabled(view, "c1048"));
    Script::Answer(MessageAnswer::kYes);
    Press(view, "c1047");
    EXPECT_EQ(m_grid->GetRows(), 1);
    EXPECT_EQ(m_grid->GetRow(), -1);
    EXPECT_TRUE(view->SelectedCellRows().isEmpty());
    EXPECT_TRUE(Enabled(view, "c1050"));
}

TEST_F(V21_FormView, PastedWholeColumnsGetFreeNamesAndLandAfterTheLastSelectedRow)
{
    CV21_FormView* view = Show();
    ClickCell(1, 0);
    view->OnCommand(57634);
    EXPECT_EQ(view->PartFlags(), (std::array<short, 3>{1, 1, 1}));
    ClickCell(2, 0);
    ClickCell(5, 0, Qt::ControlModifier);
    view->OnCommand(57637);
    view->OnCommand(57637); // after the first pasted row, which is selected now
    EXPECT_EQ(Names(view).mid(4, 4), (QStringList{"管理番号", "価格表示~1", "価格表示~2", "説明文"}));
    EXPECT_EQ(view->SelectedRows(), QList<int>{7});
    EXPECT_EQ(m_grid->GetTextMatrix(6, 4), "価格.txt");
    EXPECT_EQ(Column(0).last(), "8");
    EXPECT_TRUE(view->IsModified());
}

// A click on a row sets the frame's commands at once, with no menu opened between: Ctrl+C copies
// its column (not the text of a cell), Ctrl+V pastes it after the row clicked next, and Del asks
// about the row clicked. The list has no cut.
TEST_F(V21_FormView, TheKeysActOnTheRowJustClicked)
{
    CV21_FormView* view = Show();
    CMainFrame* frame = m_ui.Frame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    auto enabled = [frame](int id) { return frame->GetCommandRouter()->Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(57634));
    EXPECT_FALSE(enabled(32836));
    ClickCell(2, 0);
    EXPECT_TRUE(enabled(57634));
    EXPECT_TRUE(enabled(32836));
    EXPECT_TRUE(enabled(57637));
    EXPECT_FALSE(enabled(57635));
    QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
    ClickCell(5, 3); // a single cell: copy stays, delete goes
    EXPECT_TRUE(enabled(57634));
    EXPECT_FALSE(enabled(32836));
    ClickCell(5, 0);
    QTest::keyClick(m_grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Names(view).mid(4, 3), (QStringList{"管理番号", "分類英名~1", "説明文"}));
    ClickCell(2, 0);
    QString shown;
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    EXPECT_EQ(shown, "加工列名「分類英名」をリストから削除しますか？");
}

// The row the keyboard reaches is the selected row. After a click on a cell, Down selects the next
// row and Del asks about it. Reached by keys alone (F6 from the tree, Tab to the grid), Down
// selects a row and the buttons follow; Ctrl+C copies its column, not a cell's text, and Ctrl+V
// pastes it after the row reached next.
TEST_F(V21_FormView, TheKeysActOnTheRowTheKeyboardReached)
{
    CV21_FormView* view = Show();
    CMainFrame* frame = m_ui.Frame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ClickCell(1, 3);
    QTest::keyClick(m_grid, Qt::Key_Down);
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    QString shown;
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    EXPECT_EQ(shown, "加工列名「分類英名」をリストから削除しますか？");

    m_ui.Click(m_ui.Tree()->findItems(QStringLiteral("ソート"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    view = Show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    m_ui.Tree()->setFocus();
    QTest::keyClick(m_ui.Tree(), Qt::Key_F6);
    for (int i = 0; i < 20 && QApplication::focusWidget() && QApplication::focusWidget() != m_grid; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_grid);
    QTest::keyClick(m_grid, Qt::Key_Home, Qt::ControlModifier); // the first row, whatever Tab left current
    QTest::keyClick(m_grid, Qt::Key_Down);
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    EXPECT_TRUE(Enabled(view, "c1045") && Enabled(view, "c1046") && Enabled(view, "c1047"));
    QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(view->PartFlags(), (std::array<short, 3>{1, 1, 1}));
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Names(view).mid(1, 3), (QStringList{"分類英名", "入数", "分類英名~1"}));
    shown.clear();
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    EXPECT_EQ(shown, "加工列名「分類英名~1」をリストから削除しますか？");
}

TEST_F(V21_FormView, PasteNamesFollowTheNamingSuffix)
{
    CV21_FormView* view = Show();
    Add(view, "価格表示~1");
    struct Case {
        QString suffix;
        QString name;
        QString unique;
    };
    const Case cases[] = {
        {"~", "新列", "新列"},
        {"~", "価格表示", "価格表示~2"},     // ~1 is taken: counted on from the base
        {"~", "価格表示~1", "価格表示~2"},
        {"~", "商品名", "商品名~1"},           // a DB column
        {"~", "#出力レコード番号", "#出力レコード番号~1"}, // a reserved name
        {"__", "価格表示", "価格表示__1"},   // a longer suffix is only ever appended
    };
    for (const Case& c : cases) {
        Doc()->m_pTextProcess->m_pNewName->m_strSuffix = c.suffix;
        EXPECT_EQ(view->MakeUniqueName(c.name), c.unique) << c.name.toStdString();
    }
    Add(view, "索引~x"); // no number after the suffix
    Doc()->m_pTextProcess->m_pNewName->m_strSuffix = "~";
    EXPECT_EQ(view->MakeUniqueName("索引~x"), "索引~x~1");
    Add(view, "価格表示__1");
    Doc()->m_pTextProcess->m_pNewName->m_strSuffix = "__";
    EXPECT_EQ(view->MakeUniqueName("価格表示"), "価格表示__1__1");
}

TEST_F(V21_FormView, PartsOfColumnsThreeAndFivePasteOntoTwoRows)
{
    CV21_FormView* view = Show();
    ClickCell(3, 3); // 入数: a selection and a prefix, no table
    ClickCell(3, 5, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedCellCols(), (QList<int>{3, 5}));
    bool checked = false;
    EXPECT_TRUE(view->IsCommandEnabled(57634, checked)); // cells of one row
    view->OnCommand(57634);
    EXPECT_EQ(view->PartFlags(), (std::array<short, 3>{1, 0, 1}));

    ClickCell(1, 0); // 価格表示 and 説明文 keep their tables
    ClickCell(6, 0, Qt::ControlModifier);
    view->OnCommand(57637);
    for (const int row : {1, 6}) {
        EXPECT_EQ(m_grid->GetTextMatrix(row, 3), "あり") << row;
        EXPECT_EQ(m_grid->GetTextMatrix(row, 5), "入数：●") << row;
        const CM0402_NewField& field = *view->WorkingList().fields[size_t(row - 1)];
        EXPECT_EQ(field.m_pConversionTable->GetCount(), 1) << row;
        EXPECT_EQ(field.m_pStringSelection->GetValues().from.mark, "（") << row;
    }
    EXPECT_EQ(Names(view), kExample);
    EXPECT_EQ(m_grid->GetTextMatrix(2, 3), "なし");
}

TEST_F(V21_FormView, AnInputColumnTheStyleSheetDoesNotUseBlocksApply)
{
    Doc()->m_pFileProcess->m_pFldFormat->FindOrder("価格")->m_nKSX = 0;
    CV21_FormView* view = Show();
    EXPECT_EQ(m_grid->GetTextMatrix(1, 2), "価格"); // as loaded, until the row is rewritten
    ClickCell(1, 5);
    m_next.append(std::pair<QString, QString>("価格表示", "価格"));
    Press(view, "c1049");
    EXPECT_EQ(m_grid->GetTextMatrix(1, 2), "");
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    Press(view, "c1050");
    EXPECT_TRUE(shown.startsWith("該当する列名がありません"));
    EXPECT_TRUE(view->IsModified());
    Script::Answer(MessageAnswer::kOk);
    EXPECT_EQ(view->ApplyIfModified(false), 1);
    EXPECT_EQ(Doc()->m_pTextProcess->GetNewField(0)->m_pAdditionalWord->GetValues().prefix.word, "");

    // Pasted whole, such a column comes with an empty input cell and one message.
    ClickCell(1, 0);
    view->OnCommand(57634);
    Script::Answer(MessageAnswer::kOk);
    view->OnCommand(57637);
    EXPECT_EQ(m_grid->GetTextMatrix(2, 1), "価格表示~1");
    EXPECT_EQ(m_grid->GetTextMatrix(2, 2), "");
}

TEST_F(V21_FormView, RevertAsksAndReloadsTheDocumentsColumns)
{
    CV21_FormView* view = Show();
    m_grid->SetColWidth(1, 211);
    Add(view, "新列");
    QString shown;
    Script::Answer(MessageAnswer::kNo, &shown);
    Press(view, "c1051");
    EXPECT_EQ(shown, "変更内容は破棄され、最後に適用された内容に戻します。よろしいですか？");
    EXPECT_EQ(Names(view).size(), 7);
    Script::Answer(MessageAnswer::kYes);
    Press(view, "c1051");
    EXPECT_EQ(Names(view), kExample);
    EXPECT_EQ(Column(1), kExample);
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(Enabled(view, "c1050"));
    EXPECT_EQ(m_grid->GetColWidth(1), 211);
}

// As the user works: the real column-processing dialog adds a column on 商品名 with a prefix and
// a suffix, its keyboard test shows the result, and the column survives apply, save and reopen.
TEST_F(V21_FormView, UserPath)
{
    CViewDialogLinks::Install(m_ui.App());
    CV21_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    QString tested;
    CDialogRunner::Push([&tested](QDialog& d) {
        auto& dlg = static_cast<CD210_Dialog&>(d);
        auto* offered = dlg.Page211().findChild<QListWidget*>("c1130");
        offered->findItems(QStringLiteral("商品名"), Qt::MatchExactly).value(0)->setSelected(true);
        dlg.Page211().findChild<QPushButton*>("c1220")->click();
        dlg.findChild<CStyleEditCtrlEx*>("c1246")->setPlainText(QStringLiteral("【"));
        dlg.findChild<CStyleEditCtrlEx*>("c1247")->setPlainText(QStringLiteral("】"));
        dlg.findChild<QPushButton*>("c1216")->click(); // the test area
        dlg.findChild<QRadioButton*>("c1030")->click(); // typed input
        dlg.findChild<QPlainTextEdit*>("c1213")->setPlainText(QStringLiteral("ペン"));
        dlg.ExecTestOneField();
        tested = dlg.findChild<QPlainTextEdit*>("c1215")->toPlainText();
        dlg.findChild<QPushButton*>("c1")->click();
    });
    Press(view, "c1048");
    EXPECT_EQ(tested, QStringLiteral("【ペン】"));
    ASSERT_TRUE(Names(view).contains(QStringLiteral("商品名~1"))) << Names(view).join(",").toStdString();
    Press(view, "c1050");
    EXPECT_FALSE(view->IsModified());
    ASSERT_EQ(Doc()->Save(m_job), 0);
    m_ui.Frame()->close();

    CUiTestApp again;
    ASSERT_TRUE(again.Start({m_job}));
    const CM04_TextProcess& process = *again.App().GetDocument()->m_pTextProcess;
    const CM0402_NewField* added = nullptr;
    for (int k = 0; k < process.GetCount(); ++k) {
        if (process.GetNewField(k)->GetName() == QStringLiteral("商品名~1"))
            added = process.GetNewField(k);
    }
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetInField(0).m_strName, QStringLiteral("商品名"));
    EXPECT_EQ(added->m_pAdditionalWord->m_pPrefix->m_strWord, QStringLiteral("【"));
    EXPECT_EQ(added->m_pAdditionalWord->m_pSuffix->m_strWord, QStringLiteral("】"));
}
