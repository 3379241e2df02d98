/*
 * Drives the style text generation view through a running application: a test shows the view from
 * the tree, clicks its controls by object name and then checks the document model, the log and the
 * tree. Dialogs open inside those clicks, so their answers have to be queued beforehand. The
 * view's choice of document and section reaches the model when the tree moves to another item. A
 * run reports in a dialog whose buttons decide where the tree goes next, and that move is queued,
 * so it is seen after ProcessQueued().
 */
#include "views/V12_FormView.h"

#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D121_Dialog.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/M05_ProcedureFlow.h"
#include "prepare/E11_CreateLayoutFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_MakeKumiSample.h"
#include "prepare/E11_UseRecord.h"
#include "tests/core/PtkTestHome.h"
#include "tests/support/UiTestSupport.h"
#include "tests/ui/SampleCreationPath.h"
#include "tests/ui/WholeTexts.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// A dialog that opens without a queued answer is recorded as unhandled, and TearDown() fails the
// test for it. Tests can therefore prove that no question was asked simply by queuing no answer.
class V12_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner's state is static, so answers and counts of an earlier test would carry over.
        // The count of one dialog in the browse test relies on this reset.
        CDialogRunner::Reset();
        qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
        m_job = m_ui.WriteExampleJob();
        // A fatal failure here makes googletest skip the test body, so no test runs on an
        // application that did not start; TearDown() still runs.
        ASSERT_TRUE(m_ui.Start({m_job}));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, and tests that run later in it must not
        // inherit the setting.
        qunsetenv("ZWT_PTK7");
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    // Searches at any depth for the exact label. Where several items carry it the first one is
    // returned, and null where none does.
    QTreeWidgetItem* Item(const QString& label) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Returns null when the click did not bring up this view. After Leave() the tests call it
    // again and look their controls up anew instead of keeping the old pointers.
    CV12_FormView* Show()
    {
        m_ui.Click(Item(QStringLiteral("スタイル文自動生成")));
        return qobject_cast<CV12_FormView*>(m_ui.Frame()->GetFormView());
    }
    // Moving to another tree item is what makes the view hand its choice to the model, so checks
    // on m_pKSXAutoDoc come after this call.
    void Leave() { m_ui.Click(Item(QStringLiteral("テスト実行"))); }
    // Asks the application at each call, so after a job is reopened Doc() and Fp() lead to the
    // document it holds then.
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    CM01_FileProcess& Fp() { return *Doc()->m_pFileProcess; }
    template <class T = QPushButton> static T* Control(CV12_FormView* v, const char* name)
    {
        return v->findChild<T*>(name);
    }
    // The sample records and a typeset sample document, as a sample creation leaves them; the
    // automatic generation is set to read that document.
    void MakeTypesetSample()
    {
        m_sample = m_ui.Home().FilePath("usr/work/サンプル文書.ptk");
        // QFile::copy() does not overwrite: with the copy of an earlier call still there it
        // returns false and the assertion fails. A test that calls this more than once removes
        // m_sample in between. The permissions of the source are copied too, hence the explicit
        // write permission below.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_SOURCE_DIR "/examples/catalogue_template.ptk"), m_sample));
        QFile::setPermissions(m_sample, QFile::ReadOwner | QFile::WriteOwner);
        Fp().m_pSampleDoc->SetFromView({m_sample, QStringLiteral("本文"), {}});
        CE11_CreateSampleDB sampleDB(Doc());
        ASSERT_EQ(sampleDB.ExecProc(), 0);
        // The braces matter: with parentheses the line would declare a function. The layout file
        // takes both this object and sampleDB, so both have to be ready first.
        CE11_UseRecord none{QString()};
        ASSERT_EQ(none.CheckFormat(), 0);
        ASSERT_EQ(CE11_CreateLayoutFile(&sampleDB, &none, Doc()).ExecProc(), 0);
        ASSERT_EQ(CE11_MakeKumiSample().ExecProc(Doc()), 0);
        Fp().m_pKSXAutoDoc->SetFromView({m_sample, QStringLiteral("本文"), {QStringLiteral("表紙"), QStringLiteral("本文"), QStringLiteral("奥付")}});
    }
    // Takes the file's bytes as UTF-16 units in the machine's byte order, two bytes a unit, so 10
    // bytes give 5 units and an odd last byte is dropped. A file that cannot be opened gives an
    // empty string.
    QString LogText() const
    {
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    QString CurrentLabel() const { return m_ui.Tree()->currentItem() ? m_ui.Tree()->currentItem()->text(0) : QString(); }

    CPtkTestHome m_ptk;
    CUiTestApp m_ui;
    QString m_job;
    // Empty until MakeTypesetSample() has run.
    QString m_sample;
};

} // namespace

TEST_F(V12_FormView, ExecuteNeedsInputsSampleRecordsDocumentAndSection)
{
    // The rounds share one application, so their order counts. The round without sample records
    // comes first, because MakeTypesetSample() creates them in the later ones; the round that
    // clears the input list comes last, because nothing fills it again.
    const struct {
        const char* missing;
        bool enabled;
    } cases[] = {{"sample records", false}, {"", true}, {"document", false}, {"section", false}, {"inputs", false}};
    for (const auto& c : cases) {
        const QString missing = QString::fromLatin1(c.missing);
        CM0104_KSXAutoDoc& autoDoc = *Fp().m_pKSXAutoDoc;
        // An ASSERT inside the helper leaves just the helper; the wrapper ends the test as well.
        // In the first round document and section are filled in, though no file is created at that
        // path, so the records are what is lacking.
        if (missing != "sample records")
            ASSERT_NO_FATAL_FAILURE(MakeTypesetSample());
        else
            autoDoc.SetFromView({m_ptk.FilePath("どこか.ptk"), QStringLiteral("本文"), {QStringLiteral("本文")}});
        if (missing == "document")
            autoDoc.SetFromView({QString(), QString(), {}});
        if (missing == "section")
            autoDoc.SetFromView({m_sample, QString(), {}});
        if (missing == "inputs")
            Fp().m_pOrgDB->m_aOrder.clear();
        CV12_FormView* view = Show();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Control(view, "c1105")->isEnabled(), c.enabled) << c.missing;
        EXPECT_FALSE(view->IsModified());
        Leave();
        if (!m_sample.isEmpty())
            QFile::remove(m_sample);
    }
}

TEST_F(V12_FormView, BrowseReadsSectionsAndTheChoiceIsStoredOnLeavingWithoutAQuestion)
{
    // The stored section is no longer in the document: its first section is taken.
    const QString doc = m_ptk.MakeDocument("三部.ptk", {"表紙", "本文", "奥付"});
    Fp().m_pKSXAutoDoc->SetFromView({QString(), QStringLiteral("消えた"), {QStringLiteral("消えた")}});
    // Cleared so that the check after leaving proves that storing the choice set it.
    Doc()->m_bModified = false;
    CV12_FormView* view = Show();
    Script::ChooseFile(doc);
    Control(view, "c1103")->click();
    auto* box = Control<QComboBox>(view, "c1104");
    EXPECT_TRUE(box->isEnabled());
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), "表紙");
    EXPECT_EQ(WholeTexts::Problems(*view), QStringList()); // the list widened to its sections
    EXPECT_EQ(Control<QLineEdit>(view, "c1102")->toolTip(), doc);
    EXPECT_TRUE(view->IsModified());
    Leave();
    EXPECT_EQ(Fp().m_pKSXAutoDoc->GetFName(), doc);
    EXPECT_EQ(Fp().m_pKSXAutoDoc->GetSection(), "表紙");
    EXPECT_EQ(Fp().m_pKSXAutoDoc->GetSectionNames(), QStringList({"表紙", "本文", "奥付"}));
    EXPECT_TRUE(Doc()->m_bModified);

    view = Show();
    box = Control<QComboBox>(view, "c1104");
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it. Index 2 is the third section, 奥付.
    box->setCurrentIndex(2);
    emit box->activated(2);
    Leave();
    EXPECT_EQ(Fp().m_pKSXAutoDoc->GetSection(), "奥付");
    EXPECT_EQ(CDialogRunner::Ran().size(), 1); // the file dialog only; the confirmation option is on
}

TEST_F(V12_FormView, ADocumentThatCannotBeReadShows255AndEmptiesTheChoice)
{
    const QString broken = m_ptk.FilePath("壊れた.ptk");
    ASSERT_TRUE(WriteAllBytes(broken, "not a document"));
    Fp().m_pKSXAutoDoc->SetFromView({QStringLiteral("/old.ptk"), QStringLiteral("本文"), {QStringLiteral("本文")}});
    CV12_FormView* view = Show();
    QString shown;
    // One click opens two dialogs in turn, the file chooser and then the message, so the answers
    // are queued in that order.
    Script::ChooseFile(broken);
    Script::Answer(MessageAnswer::kOk, &shown);
    Control(view, "c1103")->click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("設定されているPT-K7 のバージョンで"))) << shown.toStdString();
    EXPECT_TRUE(Control<QLineEdit>(view, "c1102")->text().isEmpty());
    EXPECT_FALSE(Control<QComboBox>(view, "c1104")->isEnabled());
    EXPECT_FALSE(Control(view, "c1105")->isEnabled());
    // Browsing stays possible, so another document can be chosen after the failure.
    EXPECT_TRUE(Control(view, "c1103")->isEnabled());
    Leave();
    EXPECT_TRUE(Fp().m_pKSXAutoDoc->GetFName().isEmpty());
    EXPECT_TRUE(Fp().m_pKSXAutoDoc->GetSection().isEmpty());
}

TEST_F(V12_FormView, ReportPicksMoveTheTreeAfterTheRunAndTheViewStaysUsable)
{
    ASSERT_NO_FATAL_FAILURE(MakeTypesetSample());
    // pick is the object name of a button in the report, except for "branch first", which puts a
    // branch at the head of the flow and then clicks c1207. With a branch there the tree stays on
    // the generation item; with a statement there it lands on that statement.
    const struct {
        const char* pick;
        const char* landsOn; // "" for a new statement
    } cases[] = {{"c2", "スタイル文自動生成"}, {"branch first", "スタイル文自動生成"}, {"c1207", ""}, {"c1039", "テスト実行"}};
    for (const auto& c : cases) {
        const QString pick = QString::fromLatin1(c.pick);
        CV12_FormView* view = Show();
        ASSERT_NE(view, nullptr);
        QStringList lines;
        // Runs inside the click on c1105 below, while the locals it captures by reference still
        // exist.
        CDialogRunner::Push([&](QDialog& dialog) {
            auto& report = static_cast<CD121_Dialog&>(dialog);
            lines.clear();
            for (int i = 0; i < report.findChild<QListWidget*>("c1208")->count(); ++i)
                lines << report.findChild<QListWidget*>("c1208")->item(i)->text();
            if (pick == "branch first") {
                Doc()->m_pProcedureFlow->InsertBranch(Doc()->m_pProcedureFlow.get(), CM05_ProcedureFlow::kFirst);
                report.findChild<QPushButton*>("c1207")->click();
            } else {
                report.findChild<QPushButton*>(c.pick)->click();
            }
        });
        Control(view, "c1105")->click();
        // Also proves that the report opened, since lines stays empty otherwise.
        ASSERT_EQ(lines.size(), 3) << c.pick;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1.『最小レコード』"))) << lines[0].toStdString();
        EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ スタイル文自動生成正常終了 ★★★")));
        // Until the queued switch the view lives and its execute button is back.
        EXPECT_TRUE(Control(view, "c1105")->isEnabled()) << c.pick;
        ProcessQueued();
        const QString landsOn = QString::fromUtf8(c.landsOn);
        if (landsOn.isEmpty()) {
            const CM0500_StyleItem* first = Doc()->m_pProcedureFlow->GetChildren().front();
            ASSERT_NE(first->AsStyleBun(), nullptr);
            EXPECT_EQ(m_ui.Tree()->currentItem(), first->m_pTreeItem);
        } else {
            EXPECT_EQ(CurrentLabel(), landsOn) << c.pick;
        }
        // The old pointer is used again just in the rounds that stay on this view; the queued
        // switch of the others may have ended its life.
        if (landsOn == "スタイル文自動生成") {
            EXPECT_EQ(m_ui.Frame()->GetFormView(), view);
            EXPECT_TRUE(Control(view, "c1105")->isEnabled()) << c.pick;
        }
        if (landsOn == "テスト実行") {
            EXPECT_EQ(m_ui.Frame()->GetFormView()->ClassName(), "CV61_FormView");
        }
        Leave();
    }
}

TEST_F(V12_FormView, FailuresBeforeTheEngineEndWithTheFailureMilestone)
{
    ASSERT_NO_FATAL_FAILURE(MakeTypesetSample());
    // The folder does not exist, so the export text cannot be written and the run ends early. The
    // message names the path, the log closes with the failure milestone and the button is usable
    // again.
    m_ui.App().GetINI()->SetText(CZWTINI::kK7ExportTextFName, QStringLiteral("/nonexistent-folder/export.txt"));
    CV12_FormView* view = Show();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    Control(view, "c1105")->click();
    EXPECT_TRUE(shown.contains(QStringLiteral("/nonexistent-folder/export.txt"))) << shown.toStdString();
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("CV12_FormView::DoAction() [ERROR]")));
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("★★★ スタイル文自動生成異常終了 ★★★")));
    EXPECT_TRUE(Control(view, "c1105")->isEnabled());
    EXPECT_EQ(CurrentLabel(), "スタイル文自動生成");
}

TEST_F(V12_FormView, UserPath)
{
    SSampleReport report;
    const QString sample = m_ui.Home().FilePath("usr/work/サンプル文書.ptk");
    ASSERT_NO_FATAL_FAILURE(CreateExampleSample(m_ui, sample, report));
    ASSERT_FALSE(report.inputRecords.isEmpty());

    CV12_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    Script::ChooseFile(sample);
    Control(view, "c1103")->click();
    auto* box = Control<QComboBox>(view, "c1104");
    // findText() gives -1 for a missing section, which the assertion stops before it is used as an
    // index.
    const int body = box->findText(QStringLiteral("本文"));
    ASSERT_GE(body, 0);
    box->setCurrentIndex(body);
    emit box->activated(body);
    ASSERT_TRUE(Control(view, "c1105")->isEnabled());
    QStringList lines;
    // The parameter hides the outer report, which holds the result of the sample creation.
    CDialogRunner::Push([&](QDialog& report) {
        auto* list = report.findChild<QListWidget*>("c1208");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        report.findChild<QPushButton*>("c1039")->click();
    });
    Control(view, "c1105")->click();
    ProcessQueued();
    // This sample gives one line, where the one from MakeTypesetSample() gives three.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("1.『平均レコード』　→　新規：『平均レコード』"));
    EXPECT_EQ(CurrentLabel(), "テスト実行");
    EXPECT_EQ(m_ui.Frame()->GetFormView()->ClassName(), "CV61_FormView");

    // Saves and reopens the job in the same application, then resets the views, so the values
    // below have been through the file.
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    ASSERT_EQ(m_ui.App().OpenKSX(m_job), 0);
    m_ui.Services().ResetViews();
    EXPECT_EQ(Fp().m_pSampleDoc->GetFName(), sample);
    EXPECT_EQ(Fp().m_pSampleDoc->GetSection(), "本文");
    EXPECT_EQ(Fp().m_pKSXAutoDoc->GetFName(), sample);
    EXPECT_EQ(Fp().m_pKSXAutoDoc->GetSection(), "本文");
    view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Control<QComboBox>(view, "c1104")->currentText(), "本文");
}
