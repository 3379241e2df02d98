#include "views/V61_FormView.h"

#include "core/ProgressWindow.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M0804_TestTemplateDoc.h"
#include "model/M0806_TestOutputDoc.h"
#include "model/M0805_TestOutputText.h"
#include "model/M08_Execution.h"
#include "platform/FileReason.h"
#include "tests/core/CancelAtLayoutQuestion.h"
#include "tests/core/PtkTestHome.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

class V61_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7"); // runs with a document start the layout stand-in
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
    }
    void TearDown() override
    {
        qunsetenv("ZWT_PTK7");
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    QTreeWidgetItem* Item(const QString& label) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    CV61_FormView* Show()
    {
        m_ui.Click(Item(QStringLiteral("テスト実行")));
        return qobject_cast<CV61_FormView*>(m_ui.Frame()->GetFormView());
    }
    void Leave() { m_ui.Click(Item(QStringLiteral("一括実行"))); }
    CM08_Execution& Ex() { return *m_ui.App().GetDocument()->m_pExecution; }
    static QPushButton* Run(CV61_FormView* v) { return v->findChild<QPushButton*>("c1068"); }
    static void TypeRecords(CV61_FormView* v, const QString& text)
    {
        auto* edit = v->findChild<QLineEdit*>("c1174");
        edit->setText(text);
        emit edit->textEdited(text);
    }
    int RunAndReadRange(CV61_FormView* view)
    {
        int upper = -1;
        QObject guard; // no progress window, no pumping: the timer must die with this call
        QTimer::singleShot(0, &guard, [&] {
            if (CProgressWindow* progress = m_ui.App().GetProgress())
                upper = progress->Upper();
        });
        Run(view)->click();
        return upper;
    }
    static QString LogText()
    {
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    CPtkTestHome m_ptk; // a server name of this test's own; instances are quit at the end
    CUiTestApp m_ui;
    QString m_job;
};

} // namespace

TEST_F(V61_FormView, RunButtonNeedsRecordsAndFiles)
{
    CV61_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Run(view)->isEnabled()); // "1-5" of the example
    EXPECT_FALSE(view->IsModified());

    TypeRecords(view, QString());
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(Run(view)->isEnabled());
    // The example's sample DB holds no records: with a sample record ticked, 実行 is there to say so.
    view->findChild<QCheckBox*>("c1171")->click();
    EXPECT_TRUE(Run(view)->isEnabled());
    TypeRecords(view, QStringLiteral("2"));
    EXPECT_TRUE(Run(view)->isEnabled());
    // A test document needs its file, its template and a section.
    view->findChild<QCheckBox*>("c1320")->click();
    EXPECT_EQ(Run(view)->isEnabled(), !Ex().m_pTestOutputDoc->m_strFName.isEmpty());
    Leave();
    EXPECT_EQ(Ex().m_pSampleRecord->GetNum(), "2");
    EXPECT_EQ(Ex().m_pSampleRecord->GetAve(), 1);
    EXPECT_EQ(Ex().m_pSampleDB->m_nInput, 1);
    EXPECT_EQ(Ex().m_pTestOutputDoc->m_nOutput, 1);

    Ex().m_pTestOutputText->m_strFName.clear();
    view = Show();
    EXPECT_FALSE(Run(view)->isEnabled());
    Leave();
    m_ui.App().GetDocument()->m_pFileProcess->m_pOrgDB->m_aOrder.clear();
    Ex().m_pTestOutputText->m_strFName = QStringLiteral("x.txt");
    Ex().m_pTestOutputDoc->m_nOutput = 0;
    Ex().m_pSampleDB->m_nInput = 0;
    view = Show();
    EXPECT_FALSE(Run(view)->isEnabled()); // record numbers but no input file
}

TEST_F(V61_FormView, TestRunOnRecordsWritesTheTestTextWithRangeFourOrFive)
{
    const QString text = Ex().m_pTestOutputText->m_strFName;
    QFile::remove(text);
    CV61_FormView* view = Show();
    TypeRecords(view, QStringLiteral("1-3"));
    EXPECT_EQ(RunAndReadRange(view), 4);
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(Ex().m_pSampleRecord->GetNum(), "1-3");
    EXPECT_TRUE(QFile::exists(text));
    EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ テスト実行正常終了 ★★★")));

    view->findChild<QCheckBox*>("c1320")->click();
    ASSERT_TRUE(Run(view)->isEnabled());
    EXPECT_EQ(RunAndReadRange(view), 5);
    EXPECT_TRUE(QFile::exists(Ex().m_pTestOutputDoc->m_strFName));
}

// キャンセル at the layout application's question in the test document's step ends the test run
// as a cancel: no end line; the test text stays, and no test document is made.
TEST_F(V61_FormView, ACancelAtTheLayoutQuestionOfTheDocumentStepEndsTheRunAsACancel)
{
    Ex().m_pTestOutputDoc->m_nOutput = 1;
    ASSERT_EQ(Ex().m_pTestTemplateDoc->RefreshSections(), 0); // read now: the run asks only at its document step
    ASSERT_TRUE(m_ptk.StartHolder({m_ptk.MakeDocument("open.ptk", {"S"})}));
    const QString doc = Ex().m_pTestOutputDoc->m_strFName, text = Ex().m_pTestOutputText->m_strFName;
    QFile::remove(doc);
    QFile::remove(text);
    const std::shared_ptr<int> asked = CancelAtLayoutQuestion::Install();
    CV61_FormView* view = Show();
    ASSERT_TRUE(Run(view)->isEnabled());
    Run(view)->click();
    CPTK7DialogService::Install(nullptr);
    EXPECT_EQ(*asked, 1);
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
    EXPECT_TRUE(QFile::exists(text));
    EXPECT_FALSE(QFile::exists(doc));
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ テスト実行開始 ★★★"), QStringLiteral("文書ファイルの出力は取り消されました")));
}

TEST_F(V61_FormView, MalformedRecordNumbersStopBeforeTheProgressWindow)
{
    for (const QString& records : {QStringLiteral("1;2"), QStringLiteral("1,a")}) {
        CV61_FormView* view = Show();
        TypeRecords(view, records);
        QString shown;
        Script::Answer(MessageAnswer::kOk, &shown);
        EXPECT_EQ(RunAndReadRange(view), -1) << records.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("サンプル文書に使用するオリジナルDBレコード番号の指定が正しくありません。")))
            << shown.toStdString();
        EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ テスト実行異常終了 ★★★")));
        Leave();
    }
    CV61_FormView* view = Show();
    TypeRecords(view, QStringLiteral("1,,3")); // an empty unit is skipped
    EXPECT_EQ(RunAndReadRange(view), 4);
}

// The example as a new style sheet leaves it: the three sample records asked for, and no sample DB
// since サンプル作成 never ran. 実行 says what is missing before anything is written; without the
// three boxes the input's record numbers run.
TEST_F(V61_FormView, SampleRecordsWithoutASampleDBAreNamedBeforeTheRunAndRecordNumbersRunWithoutThem)
{
    Ex().m_pSampleDB->m_nInput = 1;
    Ex().m_pSampleRecord->SetFromView(1, 1, 1, QString());
    ASSERT_TRUE(m_ui.App().GetDocument()->m_pFileProcess->m_pSampleDB->IsAbsent());
    const QString text = Ex().m_pTestOutputText->m_strFName;
    QFile::remove(text);
    CV61_FormView* view = Show();
    for (const char* box : {"c1171", "c1016", "c1017"})
        EXPECT_TRUE(view->findChild<QCheckBox*>(box)->isChecked()) << box;
    TypeRecords(view, QStringLiteral("1-3"));
    ASSERT_TRUE(Run(view)->isEnabled());
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    EXPECT_EQ(RunAndReadRange(view), -1); // no progress window
    EXPECT_EQ(shown, CStringTable::Load(1111).replace("\r\n", "\n")); // as the box shows it
    EXPECT_FALSE(QFile::exists(text));
    EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ テスト実行異常終了 ★★★")));

    for (const char* box : {"c1171", "c1016", "c1017"})
        view->findChild<QCheckBox*>(box)->click();
    EXPECT_EQ(RunAndReadRange(view), 4);
    EXPECT_TRUE(QFile::exists(text));
    EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ テスト実行正常終了 ★★★")));
}

// A new style sheet keeps its defaults: the three sample records on, and no sample DB.
TEST(V61_FormViewNew, ANewStyleSheetAsksForTheSampleRecordsAndHasNoSampleDB)
{
    CDialogRunner::Reset();
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const CKSX& doc = *ui.App().GetDocument();
    EXPECT_EQ(doc.m_pExecution->m_pSampleDB->m_nInput, 1);
    EXPECT_EQ(doc.m_pExecution->m_pSampleRecord->GetAve(), 1);
    EXPECT_EQ(doc.m_pExecution->m_pSampleRecord->GetMin(), 1);
    EXPECT_EQ(doc.m_pExecution->m_pSampleRecord->GetMax(), 1);
    EXPECT_TRUE(doc.m_pFileProcess->m_pSampleDB->IsAbsent());
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
}

// On a new style sheet as it comes, 実行 says what is missing (1111) and writes nothing; with the
// three boxes off it waits for record numbers and an input file.
TEST(V61_FormViewNew, OnANewStyleSheetRunNamesTheMissingSampleDBAndWithoutItWaitsForRecords)
{
    CDialogRunner::Reset();
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const CM08_Execution& ex = *ui.App().GetDocument()->m_pExecution;
    ASSERT_TRUE(ex.m_pSampleRecord->GetNum().isEmpty());
    const QString text = ex.m_pTestOutputText->m_strFName;
    ASSERT_FALSE(text.isEmpty());
    QFile::remove(text);
    const auto found = ui.Tree()->findItems(QStringLiteral("テスト実行"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    ui.Click(found.front());
    QWidget* view = ui.Frame()->GetFormView();
    auto* run = view->findChild<QPushButton*>("c1068");
    ASSERT_TRUE(run->isEnabled());

    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    run->click();
    EXPECT_EQ(shown, CStringTable::Load(1111).replace("\r\n", "\n"));
    EXPECT_EQ(ui.App().GetProgress(), nullptr);
    EXPECT_FALSE(QFile::exists(text));
    EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile()).trimmed().endsWith(QStringLiteral("★★★ テスト実行異常終了 ★★★")));

    const char* const boxes[] = {"c1171", "c1016", "c1017"};
    for (const char* box : boxes) {
        EXPECT_TRUE(run->isEnabled()) << box; // any one box on asks for the sample DB
        view->findChild<QCheckBox*>(box)->click();
    }
    EXPECT_FALSE(run->isEnabled()); // no record numbers
    auto* records = view->findChild<QLineEdit*>("c1174");
    records->setText(QStringLiteral("1-5"));
    emit records->textEdited(records->text());
    EXPECT_FALSE(run->isEnabled()); // and no input file
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
}

// Input 1 is a folder when the style sheet opens, and the open says so. テスト実行 names the input
// and that reason again, never the record numbers; once the real file is in its place, 実行 reads
// it and the test run succeeds, with nothing else done in between.
TEST(V61_FormViewInputs, AnInputThatCannotBeReadIsNamedAndOnceMendedTheTestRuns)
{
    CDialogRunner::Reset();
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    const QString input = ui.Home().FilePath("usr/work/products.csv");
    ASSERT_TRUE(QDir().mkpath(input));
    ASSERT_TRUE(RedirectExampleInput(job, input));
    QString atOpen;
    Script::Answer(MessageAnswer::kOk, &atOpen);
    ASSERT_TRUE(ui.Start({job}));
    EXPECT_TRUE(atOpen.contains(CFileReason::Text(EISDIR))) << atOpen.toStdString();
    CM08_Execution& ex = *ui.App().GetDocument()->m_pExecution;
    ex.m_pTestOutputDoc->m_nOutput = 0;
    const QString text = ex.m_pTestOutputText->m_strFName;
    QFile::remove(text);
    const auto found = ui.Tree()->findItems(QStringLiteral("テスト実行"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    ui.Click(found.front());
    auto* run = ui.Frame()->GetFormView()->findChild<QPushButton*>("c1068");
    ASSERT_TRUE(run->isEnabled()); // "1-5" of the example

    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    run->click();
    EXPECT_TRUE(shown.contains(input) && shown.contains(CFileReason::Text(EISDIR))) << shown.toStdString();
    EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile()).trimmed().endsWith(QStringLiteral("★★★ テスト実行異常終了 ★★★")));
    EXPECT_FALSE(QFile::exists(text));

    ASSERT_TRUE(QDir(input).removeRecursively());
    ASSERT_TRUE(QFile::copy(ExampleInputPath(), input));
    run->click();
    EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile()).trimmed().endsWith(QStringLiteral("★★★ テスト実行正常終了 ★★★")));
    EXPECT_TRUE(QFile::exists(text));
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
}
