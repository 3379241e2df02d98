/*
 * Runs the test of all processed columns on one record, through the view's real widgets in a
 * started application. A test prepares the document in memory and calls Show, which clicks the
 * tree item and returns the form view the frame then holds. Results are read from the grid c1314,
 * where row 0 is the header and row n belongs to processed column n-1. The sample records and the
 * records of the input files are two sources, each with a pane and a radio button of its own.
 * Answers to dialogs must be scripted before the click that opens them.
 */
#include "views/V22_FormView.h"

#include "core/StringTable.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M040201_InField.h"
#include "model/M04020201_From.h"
#include "model/M040202_StringSelection.h"
#include "model/M0402_NewField.h"
#include "model/M0404_TestAllField.h"
#include "model/M040203_ConversionTable.h"
#include "model/M04020301_File.h"
#include "model/M04_TextProcess.h"
#include "tests/engine/ScriptCancel.h"
#include "tests/support/UiTestSupport.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"
#include "views/V221_Dialog.h"
#include "views/V222_Dialog.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// The example job. Its compound column "管理番号" joins 商品コード with the record's input-file
// number, which the test takes as a run would.
class V22_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner is used through static calls, so whatever an earlier test left in it has to
        // go before the application starts.
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start({m_ui.WriteExampleJob()}));
        // The tests read grid row 5 for this column: index 4 plus the header row. If the example
        // job changes its order, this stops the test before misleading cell comparisons.
        ASSERT_EQ(Doc()->m_pTextProcess->GetNewField(4)->GetName(), "管理番号");
    }
    void TearDown() override { EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    CM0103_SampleDB& Samples() { return *Doc()->m_pFileProcess->m_pSampleDB; }
    // Gives each sample record one field per input column, with a value built from column and
    // record, such as 商品コード-max. An expected cell thus tells which column and which record it came
    // from. Clearing first makes a second call harmless.
    void SetSamples()
    {
        const auto& format = Doc()->m_pFileProcess->m_pFldFormat->m_aOrder;
        // Pairs hold pointers, because the loop must fill the document's own records and not
        // copies of them.
        for (auto [record, suffix] : {std::pair{&Samples().m_minRecord, "min"}, std::pair{&Samples().m_aveRecord, "ave"},
                                      std::pair{&Samples().m_maxRecord, "max"}}) {
            record->Clear();
            for (const auto& column : format)
                record->AddField(column->GetName(), column->GetName() + QStringLiteral("-") + suffix);
        }
    }
    // Returns null when the frame holds a view of another type. Since the document is read when
    // the view is shown, changes to it belong before this call.
    CV22_FormView* Show()
    {
        const auto found = m_ui.Tree()->findItems(QStringLiteral("全列テスト"), Qt::MatchExactly | Qt::MatchRecursive);
        m_ui.Click(found.value(0));
        auto* view = qobject_cast<CV22_FormView*>(m_ui.Frame()->GetFormView());
        return view;
    }
    template <class T> static T* Child(QWidget* view, const char* name) { return view->findChild<T*>(name); }
    static QString Cell(CV22_FormView* view, int row, int col) { return Child<CGridCtrl>(view, "c1314")->GetTextMatrix(row, col); }
    CUiTestApp m_ui;
};

} // namespace

TEST_F(V22_FormView, ASampleTestFillsEveryRowWithTheFirstInputAndTheProcessedValue)
{
    SetSamples();
    CV22_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Child<QRadioButton>(view, "c1119")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(view, "c1120")->isEnabled());
    auto* pane = view->findChild<CV221_Dialog*>();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_FALSE(view->findChild<CV222_Dialog*>()->isVisible());
    // Header plus six processed columns, so rows 5 and 6 checked below are the last two.
    EXPECT_EQ(Child<CGridCtrl>(view, "c1314")->GetRows(), 7);
    EXPECT_EQ(Cell(view, 5, 1), "管理番号");
    EXPECT_EQ(Cell(view, 5, 2), "商品コード");
    EXPECT_TRUE(Cell(view, 5, 3).isEmpty());

    Child<QPushButton>(pane, "c1302")->click(); // the maximum record
    EXPECT_EQ(Doc()->m_pTextProcess->m_pTestAllField->m_nSampleRecord, 2);
    EXPECT_EQ(Cell(view, 5, 3), "商品コード-max"); // only the first input, the result joins both
    // The result is the first input, 商品コード-max, joined by a hyphen with file number 1. Column 3
    // stops before the join.
    EXPECT_EQ(Cell(view, 5, 4), "商品コード-max-1");
    EXPECT_EQ(Cell(view, 6, 3), "説明-max");
    // Choosing a record does write m_nSampleRecord into the model, yet neither the view nor the
    // document may count that as an edit.
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(Doc()->m_bModified);
}

// Text extraction settings a run refuses (a hand-edited style sheet) are named in a box, as the
// run names them, instead of leaving the grid empty without a word.
TEST_F(V22_FormView, InvalidTextExtractionSettingsAreNamedAsTheRunNamesThem)
{
    SetSamples();
    // Set on the model directly, without the dialog. The 0 and the bracket come back in the
    // expected text below as 0番目 and 「(」.
    Doc()->m_pTextProcess->GetNewField(1)->m_pStringSelection->m_pFrom->SetFromDialog({1, 0, QStringLiteral("(")});
    CV22_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    QString shown;
    // Queued before the click, which returns only after the box has been answered; the box's text
    // lands in shown.
    Script::Answer(MessageAnswer::kOk, &shown);
    Child<QPushButton>(view->findChild<CV221_Dialog*>(), "c1302")->click();
    EXPECT_EQ(shown, CStringTable::Load(1022)
                         .replace("XXXX", Doc()->m_pTextProcess->GetNewField(1)->GetName())
                         .replace("YYYY", QStringLiteral("開始マーク（先頭から0番目の「(」）"))
                         .replace("\r\n", "\n"));
}

TEST_F(V22_FormView, TheRadiosFollowTheDataAndChoosingMarksNothingModified)
{
    CV22_FormView* view = Show(); // the example job has no sample records
    auto* sample = Child<QRadioButton>(view, "c1119");
    auto* original = Child<QRadioButton>(view, "c1120");
    EXPECT_FALSE(sample->isEnabled());
    EXPECT_FALSE(sample->isChecked());
    EXPECT_TRUE(original->isEnabled());
    EXPECT_TRUE(original->isChecked());
    EXPECT_TRUE(view->findChild<CV222_Dialog*>()->isVisible());
    EXPECT_EQ(Doc()->m_pTextProcess->m_pTestAllField->m_nTestDB, 0); // the stored choice stays

    // Without input files and with samples filled, the case above is turned round: only the sample
    // radio may be enabled.
    Doc()->m_pFileProcess->m_pOrgDB->m_aOrder.clear();
    SetSamples();
    // Moves to another tree item first, so that Show enters the view again and it takes up the
    // changed document.
    m_ui.Click(m_ui.Tree()->topLevelItem(0));
    view = Show();
    EXPECT_TRUE(Child<QRadioButton>(view, "c1119")->isEnabled());
    EXPECT_FALSE(Child<QRadioButton>(view, "c1120")->isEnabled());

    // One empty record of the three is enough to rule out the sample test; the minimum and maximum
    // are still filled here.
    Samples().m_aveRecord.Clear();
    m_ui.Click(m_ui.Tree()->topLevelItem(0));
    view = Show();
    for (const char* name : {"c1119", "c1120"}) {
        EXPECT_FALSE(Child<QRadioButton>(view, name)->isEnabled()) << name;
        EXPECT_FALSE(Child<QRadioButton>(view, name)->isChecked()) << name;
    }
    EXPECT_FALSE(Doc()->m_bModified);
}

TEST_F(V22_FormView, TheRecordPaneTestsTheLastRecordOfTheLastFileAfterTheReload)
{
    SetSamples();
    CV22_FormView* view = Show();
    Child<QRadioButton>(view, "c1120")->click();
    EXPECT_EQ(Doc()->m_pTextProcess->m_pTestAllField->m_nTestDB, 1);
    auto* pane = view->findChild<CV222_Dialog*>();
    ASSERT_TRUE(pane->isVisible());
    // The two input files hold 24 and 16 records, and record numbers run on across them. Number 40
    // is therefore the last record of the second file.
    EXPECT_EQ(pane->GetTotal(), 24 + 16);

    Child<QPushButton>(pane, "c1009")->click(); // 末尾
    EXPECT_EQ(Child<QLineEdit>(pane, "c1304")->text(), "40");
    EXPECT_EQ(Doc()->m_pTextProcess->m_pTestAllField->m_nRecordNum, 40);
    EXPECT_EQ(Cell(view, 5, 3), "D207");
    EXPECT_EQ(Cell(view, 5, 4), "D207-2"); // the second input file
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr); // the reload's window is closed

    auto* number = Child<QLineEdit>(pane, "c1304");
    // The numbers just outside the valid range 1 to 40, and an empty field.
    for (const QString& typed : {QString("0"), QString("41"), QString()}) {
        number->setText(typed);
        // Qt sends textEdited for typing only, not for setText, so the test sends it itself.
        emit number->textEdited(typed);
        EXPECT_FALSE(Child<QPushButton>(pane, "c1039")->isEnabled()) << typed.toStdString();
        EXPECT_FALSE(Child<QPushButton>(pane, "c1040")->isEnabled()) << typed.toStdString();
    }
    EXPECT_EQ(Cell(view, 5, 3), "D207"); // typing runs no test
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_EQ(view->ApplyIfModified(true), 0);
}

TEST_F(V22_FormView, WithoutProcessedColumnsTheRecordPaneIsDisabledAndTheSampleTestFillsNothing)
{
    SetSamples();
    // Stored before Show, because the pane takes its starting number from the model and falls back
    // to 1 when it is out of range.
    Doc()->m_pTextProcess->m_pTestAllField->SetRecordNo(500);
    while (Doc()->m_pTextProcess->GetCount() > 0)
        Doc()->m_pTextProcess->m_aNewField.pop_back();
    CV22_FormView* view = Show();
    auto* pane = view->findChild<CV222_Dialog*>();
    EXPECT_EQ(pane->GetRecordNo(), 1); // the stored 500 is beyond the 40 records
    EXPECT_FALSE(Child<QLineEdit>(pane, "c1304")->isEnabled());
    for (const char* name : {"c1039", "c1040", "c1041", "c1042", "c1009"})
        EXPECT_FALSE(Child<QPushButton>(pane, name)->isEnabled()) << name;
    auto* sample = Child<QPushButton>(view->findChild<CV221_Dialog*>(), "c1301");
    EXPECT_TRUE(sample->isEnabled());
    sample->click();
    // Only the header is left: with no processed columns the click has no row to fill.
    EXPECT_EQ(Child<CGridCtrl>(view, "c1314")->GetRows(), 1);
}

// キャンセル while a column's script table runs ends the test at once as a cancel: the window that
// opened for the wait closes, the log says so without an end line, and no process is left.
TEST_F(V22_FormView, ACancelWhileAScriptTableRunsEndsTheTestAsACancel)
{
    SetSamples();
    const QString started = m_ui.Home().FilePath("started"), table = m_ui.Home().FilePath("loop.txt");
    // The file named by started has two uses: its appearance tells that the script is running, and
    // its content is the script's process id, read at the end.
    ASSERT_TRUE(WriteLoopingScriptTable(table, started));
    CM04_TextProcess& process = *Doc()->m_pTextProcess;
    CM040203_ConversionTable& tables = *process.GetNewField(process.GetNewFieldIndex("分類英名"))->m_pConversionTable;
    auto file = std::make_unique<CM04020301_File>(&tables);
    file->m_strFName = table;
    // The table is described, then loaded, and only afterwards handed over, so a failure in either
    // step shows here and not as a strange test result.
    ASSERT_EQ(file->SetTableInfo(), 0);
    ASSERT_EQ(file->LoadTable(), 0);
    // Leaves the looping script as the column's only table. AddFile then takes over ownership of
    // it.
    tables.m_aFile.clear();
    tables.AddFile(std::move(file));
    CV22_FormView* view = Show();
    // Must exist before the click, which does not return until the test has ended.
    CPressCancelOnceStarted cancel(m_ui.App(), started);
    QElapsedTimer clock;
    clock.start();
    Child<QPushButton>(view->findChild<CV221_Dialog*>(), "c1302")->click();

    EXPECT_TRUE(cancel.Pressed());
    // The script loops on, so returning within 15 seconds shows that the cancel ended the wait.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ 全列テスト（最大レコード）開始 ★★★"),
                                  QStringLiteral("全列テスト（最大レコード）は取り消されました")));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
    EXPECT_TRUE(Cell(view, 5, 3).isEmpty()); // no results
    // Text that is no number converts to 0, which the next check rejects before a process is
    // looked up.
    const qint64 pid = ReadAllBytes(started).toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ProcessBecomesGone(pid));
}
