/*
 * Checks the editing of record extraction conditions and the extraction test started from the same
 * view. Edits and pastes change only the view's working list; apply copies it to the document's
 * record selection and revert drops it. The test button works on applied settings: it reloads the
 * input, writes the kept records to a tab-separated file and starts the display script with the
 * paths. A small shell script stands in for the display script and leaves its arguments in a file
 * the tests wait for. Dialog answers are queued before the action that needs them, and TearDown
 * fails on a dialog left unhandled.
 */
#include "views/V31_FormView.h"

#include "core/ClipboardService.h"
#include "core/ProgressWindow.h"
#include "core/ShowFilesLauncher.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "model/M02_CopyRecordSelection.h"
#include "model/M02_RecordSelection.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/M09_Initial.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M010101_Order.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

using Texts = CM0200_FieldItem::Texts;

class V31_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        // The path is kept because the last part of the user path test saves to this job and opens
        // it again.
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
        // The test file and the file-display script in folders with blanks; the script writes
        // each argument it gets on a line of its own.
        CZWTINI& ini = *m_ui.App().GetINI();
        m_scriptFolder = m_ui.Home().FilePath("sys/ext exe");
        // The blank in this name and in the folder's shows whether a path reaches the script as
        // one argument or is split.
        m_testFile = m_ui.Home().FilePath("usr/work/抽出 テスト.tsv");
        m_argsFile = m_ui.Home().FilePath("usr/work/args.txt");
        QDir().mkpath(m_scriptFolder);
        ini.SetText(CZWTINI::kExeShowFilesExeFolder, m_scriptFolder);
        ini.SetText(CZWTINI::kExeShowFilesExtractedRecFname1, m_testFile);
        const QString script = m_scriptFolder + "/ShowFiles.vbs";
        // The arguments go to a .part file that is renamed when complete, so whoever waits for the
        // final name never reads half a list. The quoted "$@" keeps blanks inside an argument. One
        // arg call fills every %1, while printf's %s is no Qt place marker and stays.
        WriteAllBytes(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\n"
                                             "mv '%1.part' '%1'\n")
                                  .arg(m_argsFile)
                                  .toUtf8());
        // The first line of the file names sh as its interpreter, whatever the .vbs ending says;
        // it can be started only with the execute permission.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    // Searches all levels of the tree and returns null for an unknown label.
    QTreeWidgetItem* Item(const QString& label) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    CV31_FormView* Show()
    {
        m_ui.Click(Item(QStringLiteral("行抽出")));
        return qobject_cast<CV31_FormView*>(m_ui.Frame()->GetFormView());
    }
    // Shows another view. After the document was changed from outside, the view must be left and
    // entered again to take the change up.
    void Leave() { m_ui.Click(Item(QStringLiteral("ソート"))); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    CM02_RecordSelection& Selection() { return *Doc()->m_pRecordSelection; }
    template <class T = QPushButton> static T* Control(CV31_FormView* v, const char* name) { return v->findChild<T*>(name); }
    static CGridCtrl* Grid(CV31_FormView* v) { return Control<CGridCtrl>(v, "c1315"); }
    // Picks an entry by its text as a user would; a missing text fails the test with the wanted
    // entry named.
    static void Choose(QDialog& dlg, const char* combo, const QString& text)
    {
        auto* box = dlg.findChild<QComboBox*>(combo);
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // Setting the index in code does not make Qt send activated, which it keeps for a user's
        // choice, so it is sent by hand.
        emit box->activated(i);
    }
    // Runs the test button; cancels in the progress window at its first step when asked.
    void RunTest(CV31_FormView* view, bool cancel = false)
    {
        QObject guard; // the timer must die with this call
        // The click below blocks until the test ends, so the cancel must come from a timer that
        // fires while events are handled inside it. The lambda refers to this call's variables and
        // must not run after the return.
        QTimer::singleShot(0, &guard, [&] {
            if (CProgressWindow* progress = m_ui.App().GetProgress(); progress && cancel)
                progress->Cancel();
        });
        Control(view, "c1036")->click();
    }
    // Returns an empty text when the log cannot be opened, so checks that a line is absent hold
    // before the first entry too. The byte count is halved because each UTF-16 unit takes two
    // bytes.
    static QString LogText()
    {
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // The lines of the test file (UTF-16LE with FF FE and CR LF), without the mark.
    QStringList TestFileLines() const
    {
        const QByteArray bytes = ReadAllBytes(m_testFile);
        // A wrong mark gives an empty list, as wrong line ends do below, so callers need to check
        // only for emptiness.
        if (!bytes.startsWith("\xFF\xFE"))
            return {};
        // Skips the two mark bytes and converts the rest to units: a file of 10 bytes has (10 - 2)
        // / 2 = 4.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        // Each LF has to belong to a CR LF. A text such as a LF b CR LF has two LFs but one pair
        // and is refused.
        if (!text.endsWith("\r\n") || text.count(u'\n') != text.count(QStringLiteral("\r\n")))
            return {};
        // Drops the empty piece after the final line end, so the size is the title line plus the
        // record lines.
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Waits at most 200 times 25 ms, about 5 seconds. The script runs as its own process, so its
    // file may appear after the click has returned.
    QStringList WaitForArguments() const
    {
        for (int i = 0; i < 200 && !QFile::exists(m_argsFile); ++i)
            QTest::qWait(25);
        return QString::fromUtf8(ReadAllBytes(m_argsFile)).split(u'\n', Qt::SkipEmptyParts);
    }

    CUiTestApp m_ui;
    QString m_job, m_scriptFolder, m_testFile, m_argsFile;
};

} // namespace

// Four names meet the same check twice, at paste and at apply: the record number, a used column,
// an unused column and a column that only text processing creates.
TEST_F(V31_FormView, OnlyUsedInputColumnsAndTheRecordNumberPassTheColumnCheck)
{
    CM0102_FldFormat& fields = *Doc()->m_pFileProcess->m_pFldFormat;
    const QString processed = Doc()->m_pTextProcess->GetNewField(0)->GetName();
    for (const auto& order : fields.m_aOrder)
        if (order->GetName() == QStringLiteral("説明"))
            order->m_nKSX = 0; // defined, not used
    const struct {
        QString column;
        bool known;
    } cases[] = {{"#ＤＢレコード番号", true}, {"価格", true}, {"説明", false}, {processed, false}};
    for (const auto& c : cases) {
        CV31_FormView* view = Show();
        ASSERT_NE(view, nullptr);
        CM02_RecordSelection::FieldList one;
        one.push_back(std::make_unique<CM0201_Field>(nullptr, Texts{c.column, "のデータが", "【存在】", "", "する"}));
        // Rows are counted from 1 here, as in the grid, so {1} copies the only condition in the
        // list.
        ASSERT_EQ(CM02_CopyRecordSelection().Copy(one, {1}), 0);
        QString pasted, applied;
        // An unknown name raises a box at paste and another at apply. For known names nothing is
        // queued, so an unexpected box is reported by TearDown.
        if (!c.known) {
            Script::Answer(MessageAnswer::kOk, &pasted);
            Script::Answer(MessageAnswer::kOk, &applied);
        }
        view->OnCommand(57637);
        // Taken after the paste and still the old number, since a paste reaches only the view's
        // list. Reading it in each round matters because accepted conditions stay in the document.
        const int count = Selection().GetFieldCount();
        Control(view, "c1034")->click();
        if (c.known) {
            EXPECT_FALSE(view->IsModified()) << c.column.toStdString();
            ASSERT_EQ(Selection().GetFieldCount(), count + 1);
            EXPECT_EQ(Selection().GetField(count)->GetName(), c.column);
        } else {
            // Pasted with an empty name (390 once), then refused at apply (390 again).
            EXPECT_EQ(Grid(view)->GetTextMatrix(Grid(view)->GetRows() - 1, 1), "") << c.column.toStdString();
            EXPECT_TRUE(pasted.startsWith("該当する列名がありません"));
            EXPECT_EQ(applied, pasted);
            EXPECT_TRUE(view->IsModified());
            EXPECT_EQ(Selection().GetFieldCount(), count);
            Script::Answer(MessageAnswer::kYes); // the revert drops the pasted row
            Control(view, "c1035")->click();
            EXPECT_FALSE(view->IsModified());
        }
    }
}

TEST_F(V31_FormView, ClipboardWithoutConditionsPastesNothing)
{
    CV31_FormView* view = Show();
    const int rows = Grid(view)->GetRows();
    CClipboardService& clipboard = CClipboardService::Instance();
    // Three contents that hold no usable condition: another format, XML cut off inside a tag, and
    // complete XML with a foreign root element under the right format.
    for (const auto& [format, text] : std::initializer_list<std::pair<int, QString>>{
             {CClipboardService::kConditionGroups, "<copy_group><field name=\"価格\"/></copy_group>"},
             {CClipboardService::kRowConditions, "<copy_record_selection><field"},
             {CClipboardService::kRowConditions, "<copy_group/>"}}) {
        ASSERT_TRUE(clipboard.Open());
        clipboard.SetData(format, text);
        clipboard.Close();
        view->OnCommand(57637);
        EXPECT_EQ(Grid(view)->GetRows(), rows) << text.toStdString();
        EXPECT_FALSE(view->IsModified()) << text.toStdString();
    }
}

TEST_F(V31_FormView, EditsReachTheModelOnApplyAndDeleteAsksAboutTheCondition)
{
    CV31_FormView* view = Show();
    CGridCtrl* grid = Grid(view);
    // The example's conditions are 在庫 in row 1 and 価格 in row 2; row 0 is the header.
    ASSERT_EQ(grid->GetRows() - 1, 2);
    EXPECT_EQ(grid->GetTextMatrix(1, 3), "0【特定数値】");
    EXPECT_FALSE(Control(view, "c1034")->isEnabled());

    // A new condition goes in after the selected row. The list becomes 在庫, #ＤＢレコード番号, 価格, with the
    // new row selected.
    grid->SetIsSelected(1, true);
    Script::Click("c1"); // the condition dialog's OK on its defaults
    Control(view, "c1032")->click();
    EXPECT_EQ(grid->GetSelectedRows(), QList<int>{2});
    EXPECT_EQ(grid->GetTextMatrix(2, 1), "#ＤＢレコード番号");
    Control<QRadioButton>(view, "c1110")->click(); // Or

    // 価格 has moved to row 3, and only that row may stay selected, or the question would not be
    // about a single condition.
    grid->SetIsSelected(2, false);
    grid->SetIsSelected(3, true);
    QString asked;
    Script::Answer(MessageAnswer::kYes, &asked);
    Control(view, "c1031")->click();
    EXPECT_EQ(asked, "行抽出条件「価格のデータが【存在】する」をリストから削除しますか？");
    EXPECT_EQ(grid->GetRows() - 1, 2);

    // Cleared so that the check after apply can only see a flag that apply itself has set.
    Doc()->m_bModified = false;
    Control(view, "c1034")->click();
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(Doc()->m_bModified);
    EXPECT_EQ(Selection().GetLogicalOperator(), 1);
    ASSERT_EQ(Selection().GetFieldCount(), 2);
    EXPECT_EQ(Selection().GetField(0)->GetName(), "在庫");
    EXPECT_EQ(Selection().GetField(1)->GetName(), "#ＤＢレコード番号");
}

TEST_F(V31_FormView, ADoubleClickOnAnyCellOfAConditionOpensThatCondition)
{
    CV31_FormView* view = Show();
    CGridCtrl* grid = Grid(view);
    // Starts on row 2, so the first double click, on row 1, has to move the selection as well as
    // open the dialog.
    grid->SelectOnlyRow(2);
    // Through the window system, on a data cell and on the fixed No, whatever was selected before.
    for (const auto& [row, col] : {std::pair{1, 2}, std::pair{2, 0}}) {
        const qsizetype ran = CDialogRunner::Ran().size();
        // Closes the dialog that the double click opens. As it ends in a cancel, the view must
        // still be unmodified after both rounds.
        Script::Cancel();
        const auto [viewport, at] = GridCell(*grid, row, col);
        DoubleClickThroughWindow(viewport, at);
        EXPECT_EQ(CDialogRunner::Ran().size(), ran + 1) << row << col;
        EXPECT_EQ(grid->GetSelectedRows(), QList<int>{row}) << row << col;
    }
    EXPECT_FALSE(view->IsModified());
}

TEST_F(V31_FormView, TheTestRunsOnlyOnAppliedSettings)
{
    // With the confirmation on, starting a test over unapplied edits asks first; the two refusals
    // below depend on that question.
    Doc()->m_pInitial->m_ShowDialog.SetConfirmation(1);
    CV31_FormView* view = Show();
    Control<QRadioButton>(view, "c1110")->click();
    for (const char* answer : {"c7", "c2"}) { // No and Cancel: nothing copied, no test
        Script::Click(answer);
        RunTest(view);
        EXPECT_EQ(Selection().GetLogicalOperator(), 0) << answer;
        EXPECT_TRUE(view->IsModified()) << answer;
    }
    EXPECT_FALSE(LogText().contains("行抽出テスト"));
    EXPECT_FALSE(QFile::exists(m_testFile));
    EXPECT_TRUE(Control(view, "c1036")->isEnabled());
}

TEST_F(V31_FormView, AnEmptyListWritesEveryRecordAndTheScriptGetsEachPathAsOneArgument)
{
    // Emptied in the document before the view is shown, so the view starts unmodified and the test
    // asks nothing.
    Selection().SetFromView({});
    CV31_FormView* view = Show();
    RunTest(view);
    const QStringList lines = TestFileLines();
    ASSERT_FALSE(lines.isEmpty()) << "not UTF-16LE with FF FE and CR LF";
    EXPECT_TRUE(lines.first().startsWith("商品コード\t商品名"));
    const size_t records = Doc()->m_pFileProcess->m_pOrgDB->GetAllRecords().size();
    // One line is the title, so the rest must match the number of records across all input files.
    EXPECT_EQ(size_t(lines.size() - 1), records);
    EXPECT_EQ(WaitForArguments(), (QStringList{"/i:" + m_testFile, "/l:" + CShowFilesLauncher::MonthLogPath(*m_ui.App().GetINI())}));
    const QString log = LogText();
    EXPECT_LT(log.indexOf("★★★ 行抽出テスト開始 ★★★"), log.indexOf("★★★ 行抽出テスト正常終了 ★★★"));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
}

TEST_F(V31_FormView, CancelEndsWithoutEndLineAndFailuresEndWithTheFailureLine)
{
    CV31_FormView* view = Show();
    RunTest(view, true);
    EXPECT_TRUE(LogText().contains("★★★ 行抽出テスト開始 ★★★"));
    EXPECT_FALSE(LogText().contains("行抽出テスト正常終了"));
    EXPECT_FALSE(LogText().contains("行抽出テスト異常終了"));
    EXPECT_FALSE(QFile::exists(m_testFile));

    // A missing script: the test file stays written, the error line and the failure line follow.
    QFile::remove(m_scriptFolder + "/ShowFiles.vbs");
    RunTest(view);
    // The file is written before the script is started, so a missing script does not take the
    // result away.
    EXPECT_FALSE(TestFileLines().isEmpty());
    EXPECT_TRUE(LogText().contains("CV31_FormView::ExecUnitTest() [ERROR]"));
    EXPECT_TRUE(LogText().contains("★★★ 行抽出テスト異常終了 ★★★"));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);

    // An input file that is gone at the test's reload: its message, then the failure line, and
    // nothing written. (The example's files are shared: the order names a file that never was.)
    QFile::remove(m_testFile);
    // Only the name in memory is changed; the failure comes when the test reloads its input.
    Doc()->m_pFileProcess->m_pOrgDB->m_aOrder.front()->m_strFName = m_ui.Home().FilePath("usr/work/消えた.csv");
    // The log keeps growing and already holds the failure of the missing script, hence a count
    // before and one more after.
    const qsizetype failures = LogText().count("★★★ 行抽出テスト異常終了 ★★★");
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    RunTest(view);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(LogText().count("★★★ 行抽出テスト異常終了 ★★★"), failures + 1);
    EXPECT_FALSE(QFile::exists(m_testFile));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
}

TEST_F(V31_FormView, UserPath)
{
    CV31_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    // Queued ahead of the click on the add button, because that click stays inside the dialog
    // until OK is pressed here.
    CDialogRunner::Push([](QDialog& dlg) {
        Choose(dlg, "c1289", "価格");
        Choose(dlg, "c1290", "の数字が");
        Choose(dlg, "c1291", "【特定数値】");
        auto* value = dlg.findChild<QLineEdit*>("c1351");
        value->setText("1000");
        emit value->textEdited("1000");
        Choose(dlg, "c1292", "より大きい");
        dlg.findChild<QPushButton*>("c1")->click();
    });
    Control(view, "c1032")->click();
    CGridCtrl* grid = Grid(view);
    // No row is selected, so the new condition goes to the end, as row 3 after the example's two.
    ASSERT_EQ(grid->GetRows() - 1, 3);
    EXPECT_EQ(grid->GetTextMatrix(3, 3), "1000【特定数値】");
    Control(view, "c1034")->click();
    RunTest(view);

    // Only the records in stock with a price above 1000 are kept, in input order.
    const CM0101_OrgDB& orgDB = *Doc()->m_pFileProcess->m_pOrgDB;
    // The expected records are worked out here from the loaded input, apart from the code under
    // test. The title record gives the positions of the two columns.
    const CM010101_OrgDBRecord title = orgDB.m_aOrder.front()->GetTitleRecord();
    int price = -1, stock = -1;
    for (int i = 0; i < title.GetFieldCount(); ++i) {
        if (title.GetValue(i) == QStringLiteral("価格"))
            price = i;
        if (title.GetValue(i) == QStringLiteral("在庫"))
            stock = i;
    }
    ASSERT_GE(price, 0);
    QStringList kept;
    // A price of exactly 1000 is left out and 1001 is kept. Text that is no number converts to 0
    // and drops out too.
    for (const CM010101_OrgDBRecord r : orgDB.GetAllRecords())
        if (r.GetValue(price).toInt() > 1000 && r.GetValue(stock).toInt() > 0)
            kept.append(r.GetValue(0));
    // With nothing expected, the loop below would compare nothing and pass.
    ASSERT_FALSE(kept.isEmpty());
    const QStringList lines = TestFileLines();
    ASSERT_EQ(lines.size(), kept.size() + 1);
    for (int k = 0; k < kept.size(); ++k)
        EXPECT_EQ(lines[k + 1].section(u'\t', 0, 0), kept[k]);
    EXPECT_EQ(WaitForArguments().value(0), "/i:" + m_testFile);

    Leave();
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    ASSERT_EQ(m_ui.App().OpenKSX(m_job), 0);
    // The views were built for the document before the reopening; after the reset, Show builds one
    // on the loaded job.
    m_ui.Services().ResetViews();
    view = Show();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Selection().GetFieldCount(), 3);
    EXPECT_EQ(Selection().GetField(2)->GetTexts(), (Texts{"価格", "の数字が", "【特定数値】", "1000", "より大きい"}));
    EXPECT_EQ(Grid(view)->GetTextMatrix(3, 1) + Grid(view)->GetTextMatrix(3, 3), "価格1000【特定数値】");
}

// A click on a condition's row sets the frame's commands at once, with no menu opened between:
// Del asks about that condition, Ctrl+C copies it and Ctrl+V pastes it after it.
TEST_F(V31_FormView, TheKeysActOnTheRowJustClicked)
{
    CV31_FormView* view = Show();
    CGridCtrl* grid = Grid(view);
    const int rows = grid->GetRows();
    ASSERT_GE(rows, 2);
    CMainFrame* frame = m_ui.Frame();
    // Keys and shortcuts reach the grid only in an active window, so the test waits for the
    // activation before it clicks.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    auto enabled = [frame](int id) { return frame->GetCommandRouter()->Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(32836));
    const auto [viewport, at] = GridCell(*grid, 1, 1);
    ClickThroughWindow(viewport, at);
    EXPECT_TRUE(enabled(57634));
    EXPECT_TRUE(enabled(32836));
    QString shown;
    // No keeps the condition, so the row is still there for the copy and paste that follow.
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("行抽出条件「") + grid->GetTextMatrix(1, 1))) << shown.toStdString();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->GetRows(), rows + 1);
    // The paste goes in directly after the clicked row, so rows 1 and 2 now carry the same column
    // name.
    EXPECT_EQ(grid->GetTextMatrix(2, 1), grid->GetTextMatrix(1, 1));
}
