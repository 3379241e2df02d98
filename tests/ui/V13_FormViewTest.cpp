/*
 * Exercises the input file view on a job that lists two CSV files. The view edits a working list
 * of its own, and the document's list in CM0101_OrgDB changes when that list is applied, by
 * Apply() or the c1019 button; reverting brings the document's files back. Adding, changing,
 * deleting and reverting open dialogs inside the click, so the tests queue the answers first. The
 * later tests follow a column taken out of use into the output table, and row clicks into the
 * selection, the buttons and the frame's commands.
 */
#include "views/V13_FormView.h"

#include "core/StringTable.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D112_Dialog.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "model/M0808_OutputTable.h"
#include "model/M08_Execution.h"
#include "model/M09_Initial.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Ends with a slash so that file names can be appended; the comparison with the grid's folder
// column chops it off again.
const QString kExamples = QStringLiteral(ZWT_SOURCE_DIR "/examples/");

// Each test starts with products_sjis.csv in row 1 and products_utf16.csv in row 2. A dialog
// without a queued answer fails the test in TearDown(), so a step with no answer queued also
// checks that nothing is asked.
class V13_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    QTreeWidgetItem* Item(const QString& label) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Returns null when the frame shows another view after the click.
    CV13_FormView* Show()
    {
        m_ui.Click(Item(QStringLiteral("入力ファイル")));
        return qobject_cast<CV13_FormView*>(m_ui.Frame()->GetFormView());
    }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    // The document's list, as opposed to view->Working(), which holds the edits not yet applied.
    CM0101_OrgDB& OrgDB() { return *Doc()->m_pFileProcess->m_pOrgDB; }
    static QPushButton* Button(CV13_FormView* v, const char* name) { return v->findChild<QPushButton*>(name); }
    // Gives number and file name of each row, such as "1 products_sjis.csv". Row 0 is the heading,
    // so an empty list has one row and gives no names.
    static QStringList Names(CV13_FormView* v)
    {
        QStringList out;
        for (int row = 1; row < v->Grid()->GetRows(); ++row)
            out << v->Grid()->GetTextMatrix(row, 0) + u' ' + v->Grid()->GetTextMatrix(row, 1);
        return out;
    }
    // Takes grid rows, which start at 1 below the heading: row 2 is Working().GetFile(1). An empty
    // list just clears the selection.
    static void SelectRows(CV13_FormView* v, const QList<int>& rows)
    {
        v->Grid()->clearSelection();
        for (int r : rows)
            v->Grid()->SetIsSelected(r, true);
    }
    // The next file dialog chooses the file with the encoding of that name.
    static void ChooseFile(const QString& path, const QString& encoding = QStringLiteral("自動選択"))
    {
        // Captures by value, because the script runs in a later click, when the arguments of this
        // function are gone. The encoding is set before accept(), which closes the dialog.
        CDialogRunner::Push([path, encoding](QDialog& d) {
            if (auto* list = d.findChild<QComboBox*>(QStringLiteral("c1020")))
                list->setCurrentIndex(list->findText(encoding));
            static_cast<QFileDialog&>(d).selectFile(path);
            d.accept();
        });
    }

    CUiTestApp m_ui;
    QString m_job;
};
} // namespace

TEST_F(V13_FormView, ShowsTheFilesAndFreezesTheFormatWhileTheListHoldsOne)
{
    CV13_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 products_utf16.csv"}));
    EXPECT_TRUE(view->Grid()->GetTextMatrix(1, 3).endsWith(QStringLiteral("KB")));
    EXPECT_EQ(view->Grid()->GetTextMatrix(1, 5), kExamples.chopped(1));
    EXPECT_TRUE(view->findChild<QRadioButton*>("c1000")->isChecked());
    EXPECT_FALSE(view->findChild<QRadioButton*>("c1002")->isEnabled());
    EXPECT_FALSE(view->findChild<QLineEdit*>("c1009")->isEnabled());
    EXPECT_FALSE(Button(view, "c1019")->isEnabled());

    // A move, then revert: the style sheet's order again.
    SelectRows(view, {2});
    // Moves the selected row up by one, so row 2 becomes row 1 and the numbers are given anew by
    // position.
    Button(view, "c1012")->click();
    EXPECT_EQ(Names(view), (QStringList{"1 products_utf16.csv", "2 products_sjis.csv"}));
    Script::Answer(MessageAnswer::kYes);
    Button(view, "c1018")->click();
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 products_utf16.csv"}));
    EXPECT_EQ(view->Working().GetFileCount(), 2);

    // Deleting every file opens the format again; a title record of 0 shows as an empty box.
    SelectRows(view, {1, 2});
    QString shown;
    Script::Answer(MessageAnswer::kYes, &shown);
    Button(view, "c1015")->click();
    EXPECT_EQ(shown, QStringLiteral("これら2個の項目をリストから削除しますか？"));
    // Only the heading row is left.
    EXPECT_EQ(view->Grid()->GetRows(), 1);
    auto* title = view->findChild<QLineEdit*>("c1009");
    auto* first = view->findChild<QLineEdit*>("c1010");
    EXPECT_TRUE(title->isEnabled());
    title->setText(QStringLiteral("0"));
    // setText() does not emit textEdited(), which Qt keeps for typing, so the test emits it to let
    // the view see the edit.
    emit title->textEdited(title->text());
    first->setText(QString());
    emit first->textEdited(QString());
    EXPECT_FALSE(Button(view, "c1016")->isEnabled()) << "no first data record";
    first->setText(QStringLiteral("2"));
    emit first->textEdited(first->text());
    EXPECT_TRUE(Button(view, "c1016")->isEnabled());
    view->findChild<QRadioButton*>("c1001")->click();
    EXPECT_TRUE(view->findChild<QLineEdit*>("c1008")->isEnabled());
    EXPECT_FALSE(Button(view, "c1016")->isEnabled()) << "other delimiter without characters";

    // Reverting brings the style sheet's files back, the same objects.
    Script::Answer(MessageAnswer::kYes);
    Button(view, "c1018")->click();
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 products_utf16.csv"}));
    // Compares addresses: the reverted list points to the document's own file object, not to an
    // equal copy of it.
    EXPECT_EQ(view->Working().GetFile(0), OrgDB().m_aOrder[0].get());
    EXPECT_EQ(view->findChild<QLineEdit*>("c1009")->text(), "1");
    EXPECT_FALSE(view->IsModified());
}

TEST_F(V13_FormView, ClickingTheChosenFormatChangesNothing)
{
    CV13_FormView* view = Show();
    SelectRows(view, {1, 2});
    Script::Answer(MessageAnswer::kYes);
    Button(view, "c1015")->click();
    // The list is empty at this point, and a Yes is queued for applying it. Once applied the view
    // counts as unmodified, which gives the clicks below a clean start.
    Script::Answer(MessageAnswer::kYes);
    view->Apply();
    // Qt emits clicked() even for a radio button that is already checked, so the view has to
    // notice that the format stays the same.
    view->findChild<QRadioButton*>("c1000")->click();
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(view->findChild<QRadioButton*>("c1000")->isChecked());
    view->findChild<QRadioButton*>("c1003")->click();
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(view->findChild<QRadioButton*>("c1000")->isChecked());
}

TEST_F(V13_FormView, AnAddedFileGoesAfterTheSelectionAndNoDropsIt)
{
    CV13_FormView* view = Show();
    // With row 1 selected the new file goes to row 2, index 1, and the old products_utf16.csv
    // moves down to row 3.
    SelectRows(view, {1});
    ChooseFile(kExamples + QStringLiteral("products_utf16.csv"));
    Button(view, "c1016")->click();
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 products_utf16.csv", "3 products_utf16.csv"}));
    ASSERT_EQ(view->Working().GetFileCount(), 3);
    // Two entries now have the same name; IsAddition() shows that the one at index 1 is the new
    // one.
    EXPECT_TRUE(view->Working().IsAddition(view->Working().GetFile(1)));
    EXPECT_EQ(view->Working().GetFile(1)->m_nEncoding, 0);
    EXPECT_TRUE(view->Grid()->GetIsSelected(2));
    EXPECT_TRUE(view->IsModified());

    // A file of another layout is refused and the list stays.
    const QString other = m_ui.Home().FilePath(QStringLiteral("usr/work/other.csv"));
    // Two columns where the listed files have others, which is enough to be refused.
    ASSERT_TRUE(WriteAllBytes(other, "x,y\n1,2\n"));
    SelectRows(view, {});
    ChooseFile(other);
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    Button(view, "c1016")->click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("追加ファイルは書式が異なります。")));
    EXPECT_EQ(view->Working().GetFileCount(), 3);

    // Leaving with No in the confirmation: the style sheet keeps its two files.
    Doc()->m_pInitial->m_ShowDialog.SetConfirmation(1);
    // With the confirmation switched on, leaving a modified view asks first; this click answers
    // No, and the added file is dropped with the working list.
    Script::Click(QStringLiteral("c7"));
    m_ui.Click(Item(QStringLiteral("一括実行")));
    EXPECT_EQ(OrgDB().m_aOrder.size(), 2u);
    EXPECT_EQ(m_ui.Frame()->GetFormView()->ClassName(), "CV62_FormView");
}

TEST_F(V13_FormView, ChangingTheOnlyFileComparesWithTheStyleSheet)
{
    CV13_FormView* view = Show();
    SelectRows(view, {2});
    // The deletion stays in the working list until Apply() below, so the document still has two
    // files while the replacement is checked.
    Script::Answer(MessageAnswer::kYes);
    Button(view, "c1015")->click();
    // The only file left is replaced by one without 在庫: the style sheet's used column is gone.
    const QString changed = m_ui.Home().FilePath(QStringLiteral("usr/work/changed.csv"));
    ASSERT_TRUE(WriteAllBytes(changed, "商品コード,商品名,よみ,分類,価格,説明\n1,a,b,c,2,d\n"));
    SelectRows(view, {1});
    ChooseFile(changed);
    QString shown;
    // Cancel turns the replacement down, and the row keeps its old file.
    Script::Answer(MessageAnswer::kCancel, &shown);
    Button(view, "c1031")->click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ファイル形式が変更され、使用中のフィールド（列）が存在しません。")));
    EXPECT_EQ(Names(view), QStringList{"1 products_sjis.csv"});

    // The same columns in the same order: accepted in place.
    ChooseFile(kExamples + QStringLiteral("products_utf16.csv"));
    // No answer is queued beyond the file chooser, so a question about the columns would fail the
    // test.
    Button(view, "c1031")->click();
    EXPECT_EQ(Names(view), QStringList{"1 products_utf16.csv"});
    view->Apply();
    ASSERT_EQ(OrgDB().m_aOrder.size(), 1u);
    EXPECT_TRUE(OrgDB().m_aOrder[0]->GetFName().endsWith(QStringLiteral("products_utf16.csv")));
    // The number follows the position: the document's entry for this file name was second and is
    // now first.
    EXPECT_EQ(OrgDB().m_aOrder[0]->m_nNum, 1);
}

TEST_F(V13_FormView, ADoubleClickOnAFileOpensItsChangeAndAClickOnlySelects)
{
    CV13_FormView* view = Show();
    const auto cell = [view](int row, int col) { return GridCell(*view->Grid(), row, col); };
    // Taken as the base for the comparison below, so dialogs that ran before the click do not
    // matter.
    const qsizetype ran = CDialogRunner::Ran().size();
    const auto [dataCell, dataAt] = cell(2, 1);
    ClickThroughWindow(dataCell, dataAt);
    EXPECT_EQ(view->Grid()->GetSelectedRows(), QList<int>{2});
    EXPECT_EQ(CDialogRunner::Ran().size(), ran); // a click opens nothing

    // Through the window system, as a user double-clicks: the file of that row is replaced.
    const QString copy = m_ui.Home().FilePath(QStringLiteral("usr/work/copy.csv"));
    ASSERT_TRUE(QFile::copy(kExamples + QStringLiteral("products_utf16.csv"), copy));
    // The chooser is queued after the single click, so that click could not have used it up.
    ChooseFile(copy);
    DoubleClickThroughWindow(dataCell, dataAt);
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 copy.csv"}));
    EXPECT_TRUE(view->IsModified());
    // On the fixed No of a row too; a cancelled chooser changes nothing.
    Script::Cancel();
    const auto [fixedCell, fixedAt] = cell(1, 0);
    DoubleClickThroughWindow(fixedCell, fixedAt);
    // Shows that the chooser did open and took the Cancel. Without this check a double-click that
    // did nothing would pass as well, since the names stay the same either way.
    EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
    EXPECT_EQ(view->Grid()->GetSelectedRows(), QList<int>{1});
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 copy.csv"}));
}

TEST_F(V13_FormView, UserPath)
{
    CV13_FormView* view = Show();
    SelectRows(view, {2});
    QString shown;
    Script::Answer(MessageAnswer::kYes, &shown);
    Button(view, "c1015")->click();
    EXPECT_EQ(shown, QStringLiteral("下記ファイルをリストから削除しますか？\nファイル名：") + kExamples + "products_utf16.csv");
    // Applies the deletion, so the file added next is compared with a document that lists one
    // file.
    Button(view, "c1019")->click();
    ASSERT_EQ(OrgDB().m_aOrder.size(), 1u);

    SelectRows(view, {1});
    ChooseFile(kExamples + QStringLiteral("products_utf16.csv"), QStringLiteral("Unicode"));
    Button(view, "c1016")->click();
    ASSERT_EQ(view->Working().GetFileCount(), 2);
    // The choice "Unicode" is stored as 3, while the automatic selection of the other tests is
    // stored as 0.
    EXPECT_EQ(view->Working().GetFile(1)->m_nEncoding, 3);
    // The added file is still selected, so the button moves that one.
    Button(view, "c1012")->click(); // up
    EXPECT_EQ(Names(view), (QStringList{"1 products_utf16.csv", "2 products_sjis.csv"}));

    QString asked;
    // Runs inside the click on c1017 below. The answer to the question is queued from within,
    // right before the click on c1 that opens it. An ASSERT in here leaves just the lambda, not
    // the test.
    CDialogRunner::Push([&asked](QDialog& d) {
        auto* used = d.findChild<QListWidget*>(QStringLiteral("c1130"));
        const auto found = used->findItems(QStringLiteral("在庫"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.front()->setSelected(true);
        d.findChild<QPushButton*>(QStringLiteral("c1133"))->click();
        Script::Answer(MessageAnswer::kYes, &asked); // the table writes it as 在庫数
        d.findChild<QPushButton*>(QStringLiteral("c1"))->click();
    });
    Button(view, "c1017")->click();
    EXPECT_TRUE(asked.contains(QStringLiteral("\n在庫\n")));
    // Applies the reordered files and the column taken out of use; saving comes after it, because
    // the document is what gets written.
    Button(view, "c1019")->click();
    EXPECT_FALSE(view->IsModified());
    ASSERT_EQ(Doc()->Save(m_job), 0);
    m_ui.Frame()->close();

    // A second application reads the job from disk, so the checks below see what was saved and not
    // what the first one held in memory.
    CUiTestApp again;
    ASSERT_TRUE(again.Start({m_job}));
    CKSX* reopened = again.App().GetDocument();
    const auto& files = reopened->m_pFileProcess->m_pOrgDB->m_aOrder;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0]->GetFName().endsWith(QStringLiteral("products_utf16.csv")));
    EXPECT_EQ(files[0]->m_nEncoding, 3);
    const CM010201_Order* stock = reopened->m_pFileProcess->m_pFldFormat->FindOrder(QStringLiteral("在庫"));
    ASSERT_NE(stock, nullptr);
    // A column out of use has the number 0 and an empty layout, while 説明, still in use, has 6 in
    // both.
    EXPECT_EQ(stock->m_nKSX, 0);
    EXPECT_TRUE(stock->m_aLayout.isEmpty());
    const CM010201_Order* text = reopened->m_pFileProcess->m_pFldFormat->FindOrder(QStringLiteral("説明"));
    EXPECT_EQ(text->m_nKSX, 6);
    EXPECT_EQ(text->m_aLayout, QList<int>{6});
}

// 不要 on a column the output table holds asks before OK, naming what the table loses: いいえ keeps
// the dialog as it is, はい takes the column out of use and the batch-run view's rebuild then its
// entry. A default entry of a table that is not written goes without a word.
TEST_F(V13_FormView, TakingAColumnOutOfUseNamesWhatTheOutputTableLosesFirst)
{
    Doc()->m_pExecution->m_pOutputTable->m_nOutput = 0; // 分類 is then nothing to the table, 在庫 is 在庫数
    CV13_FormView* view = Show();
    // The old selection is cleared first, so c1133 acts on the named column alone. The name has to
    // be in the list of used columns, since front() needs a match.
    const auto markUnused = [](QDialog& d, const QString& name) {
        auto* used = d.findChild<QListWidget*>(QStringLiteral("c1130"));
        used->clearSelection();
        used->findItems(name, Qt::MatchExactly).front()->setSelected(true);
        d.findChild<QPushButton*>(QStringLiteral("c1133"))->click();
    };
    // No answer is queued for 分類, so a question would fail the test; result 1 shows that the
    // dialog closed with OK.
    CDialogRunner::Push([&](QDialog& d) {
        markUnused(d, QStringLiteral("分類"));
        d.findChild<QPushButton*>(QStringLiteral("c1"))->click();
        EXPECT_EQ(d.result(), 1);
    });
    Button(view, "c1017")->click();

    QString asked;
    CDialogRunner::Push([&](QDialog& d) {
        markUnused(d, QStringLiteral("在庫"));
        // Each answer is queued just before its own click on c1. After No the dialog is still open
        // and 在庫 is still out of the used list, so the second click asks again without marking it
        // anew.
        Script::Answer(MessageAnswer::kNo, &asked);
        d.findChild<QPushButton*>(QStringLiteral("c1"))->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.findChild<QListWidget*>(QStringLiteral("c1130"))->findItems(QStringLiteral("在庫"), Qt::MatchExactly).size(), 0);
        Script::Answer(MessageAnswer::kYes);
        d.findChild<QPushButton*>(QStringLiteral("c1"))->click();
        EXPECT_EQ(d.result(), 1);
    });
    Button(view, "c1017")->click();
    // asked holds the text of the first question, as the second answer is given no place to store
    // it. The loaded string has CR LF line ends and XXXX for the column, and both are replaced
    // before comparing.
    EXPECT_EQ(asked, CStringTable::Load(1081).replace("XXXX", QStringLiteral("在庫")).replace("\r\n", "\n"));
    // Cleared so that the next check proves that applying marks the document as changed.
    Doc()->m_bModified = false;
    Button(view, "c1019")->click(); // apply: the user's word marks the style sheet
    EXPECT_TRUE(Doc()->m_bModified);
    const CM0808_OutputTable& table = *Doc()->m_pExecution->m_pOutputTable;
    // The entry must still be there at this point; otherwise its absence after the click on 一括実行
    // would not show that the rebuild removed it.
    ASSERT_NE(table.FindField(QStringLiteral("在庫")), nullptr); // until the batch-run view rebuilds
    m_ui.Click(Item(QStringLiteral("一括実行")));
    EXPECT_EQ(table.FindField(QStringLiteral("在庫")), nullptr);
    EXPECT_EQ(table.FindField(QStringLiteral("分類")), nullptr);
    EXPECT_TRUE(Doc()->m_bModified); // a save keeps what the rebuild took out
}

// A click on a file's row sets the frame's commands at once, with no menu opened between: Del asks
// about that file. Cut and copy act on the record-number boxes: they follow the focus into one.
// A row's No picks the row as its other cells do: 追加 then puts the file after it, and 変更 and
// 削除 act on it; Ctrl and Shift pick several rows as on the other cells.
TEST_F(V13_FormView, ANoCellPicksItsRowForTheButtons)
{
    CV13_FormView* view = Show();
    m_ui.Frame()->activateWindow();
    // Qt reports keyboard focus on a widget only while its window is active, so the hasFocus()
    // check further down depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_ui.Frame()));
    const auto clickNo = [view](int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const auto [fixed, at] = GridCell(*view->Grid(), row, 0);
        ClickThroughWindow(fixed, at, modifiers);
    };
    clickNo(1);
    EXPECT_EQ(view->Grid()->GetSelectedRows(), QList<int>{1});
    EXPECT_TRUE(Button(view, "c1031")->isEnabled());
    EXPECT_TRUE(Button(view, "c1015")->isEnabled());
    EXPECT_TRUE(view->Grid()->hasFocus()); // so Del acts on it too
    ChooseFile(kExamples + QStringLiteral("products_utf16.csv"));
    Button(view, "c1016")->click();
    EXPECT_EQ(Names(view), (QStringList{"1 products_sjis.csv", "2 products_utf16.csv", "3 products_utf16.csv"}));
    ASSERT_EQ(view->Working().GetFileCount(), 3);
    EXPECT_TRUE(view->Working().IsAddition(view->Working().GetFile(1)));

    // The clicks build on one another, so their order counts. Row 3 is the anchor, Shift on row 1
    // extends to 1, 2, 3, Ctrl on row 2 takes it out and then puts it back, and a plain click
    // leaves row 2 alone.
    const struct {
        int row;
        Qt::KeyboardModifiers modifiers;
        QList<int> selected;
    } clicks[] = {
        {3, Qt::NoModifier, {3}},
        {1, Qt::ShiftModifier, {1, 2, 3}},
        {2, Qt::ControlModifier, {1, 3}},
        {2, Qt::ControlModifier, {1, 2, 3}},
        {2, Qt::NoModifier, {2}},
    };
    for (const auto& c : clicks) {
        clickNo(c.row, c.modifiers);
        EXPECT_EQ(view->Grid()->GetSelectedRows(), c.selected) << c.row << ' ' << int(c.modifiers);
        // Changing needs exactly one selected row, while deleting is open for one or more.
        EXPECT_EQ(Button(view, "c1031")->isEnabled(), c.selected.size() == 1);
        EXPECT_TRUE(Button(view, "c1015")->isEnabled());
    }
}

TEST_F(V13_FormView, TheKeysActOnTheRowJustClickedAndCopyFollowsTheFocus)
{
    CV13_FormView* view = Show();
    CMainFrame* frame = m_ui.Frame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Reads the action's state at the moment of the call, with no menu opened in between to
    // refresh it.
    auto enabled = [frame](int id) { return frame->GetCommandRouter()->Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(32836));
    const auto [viewport, at] = GridCell(*view->Grid(), 2, 1);
    ClickThroughWindow(viewport, at);
    EXPECT_TRUE(enabled(32836));
    // With the focus in the grid these two stay off; they come on at the end, when the click puts
    // the focus into the record number box.
    EXPECT_FALSE(enabled(57634));
    EXPECT_FALSE(enabled(57635));
    QString shown;
    Script::Answer(MessageAnswer::kYes, &shown);
    // No row is selected by the test itself, so the file named in the question is the one the
    // click picked.
    QTest::keyClick(view->Grid(), Qt::Key_Delete);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("下記ファイルをリストから削除しますか？"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("products_utf16.csv"))) << shown.toStdString();
    EXPECT_EQ(Names(view), QStringList{"1 products_sjis.csv"});

    SelectRows(view, {1});
    Script::Answer(MessageAnswer::kYes);
    Button(view, "c1015")->click(); // the last file: the record numbers open again
    auto* first = view->findChild<QLineEdit*>("c1010");
    ASSERT_TRUE(first->isEnabled());
    // The box can take the focus because the list is empty; while a file is listed the format
    // boxes are disabled.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(enabled(57634));
    EXPECT_TRUE(enabled(57635));
}
