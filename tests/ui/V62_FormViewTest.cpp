#include "views/V62_FormView.h"

#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/PTK7DialogService.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ProgressWindow.h"
#include "dialogs/FieldModDlg.h"
#include "engine/K7ControlScript.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "model/KSX.h"
#include "platform/InstanceRegistry.h"
#include "platform/TextEncoding.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "model/M08_Execution.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "tests/core/PtkTestHome.h"
#include "tests/core/CancelAtLayoutQuestion.h"
#include "tests/engine/ScriptCancel.h"
#include "tests/support/UiTestSupport.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/ProgressDlg.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

class V62_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7"); // runs with a document start the layout stand-in
        m_job = m_ui.WriteExampleJob();
        EditJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
        CV62_FormView::SetCompletionLauncher([this](QWidget*, const CE65_CreateOutDateCheckFile& totals) {
            m_totals.append(totals.m_nOutputRecordCount);
        });
    }
    void TearDown() override
    {
        qunsetenv("ZWT_PTK7");
        CV62_FormView::SetCompletionLauncher(nullptr);
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    QTreeWidgetItem* Item(const QString& label) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    CV62_FormView* Show()
    {
        m_ui.Click(Item(QStringLiteral("一括実行")));
        return qobject_cast<CV62_FormView*>(m_ui.Frame()->GetFormView());
    }
    void Leave() { m_ui.Click(Item(QStringLiteral("テスト実行"))); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    CM08_Execution& Ex() { return *Doc()->m_pExecution; }
    template <class T = QPushButton> static T* Control(CV62_FormView* v, const char* name)
    {
        return v->findChild<T*>(name);
    }
    // Sets the three outputs in the model before the view opens.
    void SetOutputs(bool table, bool text, bool doc)
    {
        Ex().m_pOutputTable->m_nOutput = table ? 1 : 0;
        Ex().m_pOutputText->m_nOutput = text ? 1 : 0;
        Ex().m_pOutputDoc->m_nOutput = doc ? 1 : 0;
    }
    // Runs from the view; the progress window's range is read while the run is on.
    int RunAndReadRange(CV62_FormView* view, bool cancel = false)
    {
        int upper = -1;
        QObject guard; // no progress window, no pumping: the timer must die with this call
        QTimer::singleShot(0, &guard, [&] {
            if (CProgressWindow* progress = m_ui.App().GetProgress()) {
                upper = progress->Upper();
                if (cancel)
                    progress->Cancel();
            }
        });
        Control(view, "c1196")->click();
        return upper;
    }
    QString LogText() const
    {
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    // Changes the example job before it opens.
    virtual void EditJob() {}

    CPtkTestHome m_ptk; // a server name of this test's own; instances are quit at the end
    CUiTestApp m_ui;
    QString m_job;
    QList<int> m_totals;
};

} // namespace

TEST_F(V62_FormView, RunButtonFollowsTheOutputsAndTheirFiles)
{
    struct Case {
        bool table, text, doc;
        const char* emptied; // a setting emptied in the model, or ""
        bool runnable;
    } const cases[] = {
        {false, false, false, "", false},  {true, false, false, "", true},
        {true, false, false, "table", false}, {false, true, false, "text", false},
        {false, false, true, "template", false}, {false, false, true, "section", false},
        {false, false, true, "doc", false}, {true, true, true, "", true},
        {true, true, true, "inputs", false},
    };
    CM08_Execution& ex = Ex();
    const QString table = ex.m_pOutputTable->m_strFName, text = ex.m_pOutputText->m_strFName,
                  doc = ex.m_pOutputDoc->m_strFName, templ = ex.m_pTemplateDoc->m_strFName,
                  section = ex.m_pTemplateDoc->m_strSection;
    const QStringList sections = ex.m_pTemplateDoc->m_aSectionNames;
    for (const Case& c : cases) {
        ex.m_pOutputTable->m_strFName = table;
        ex.m_pOutputText->m_strFName = text;
        ex.m_pOutputDoc->m_strFName = doc;
        ex.m_pTemplateDoc->m_strFName = templ;
        ex.m_pTemplateDoc->m_strSection = section;
        ex.m_pTemplateDoc->m_aSectionNames = sections;
        SetOutputs(c.table, c.text, c.doc);
        const QString emptied = QString::fromLatin1(c.emptied);
        if (emptied == "table")
            Ex().m_pOutputTable->m_strFName.clear();
        if (emptied == "text")
            Ex().m_pOutputText->m_strFName.clear();
        if (emptied == "doc")
            Ex().m_pOutputDoc->m_strFName.clear();
        if (emptied == "template")
            Ex().m_pTemplateDoc->m_strFName.clear();
        if (emptied == "section") {
            Ex().m_pTemplateDoc->m_strSection.clear();
            Ex().m_pTemplateDoc->m_aSectionNames.clear();
        }
        if (emptied == "inputs") // the last case
            Doc()->m_pFileProcess->m_pOrgDB->m_aOrder.clear();
        CV62_FormView* view = Show();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Control(view, "c1196")->isEnabled(), c.runnable) << c.table << c.text << c.doc << c.emptied;
        EXPECT_FALSE(view->IsModified());
        Leave();
    }
}

TEST_F(V62_FormView, SeparatorRadiosStoreFlagAndFormatText)
{
    CV62_FormView* view = Show();
    Control<QRadioButton>(view, "c1022")->click();
    Leave();
    EXPECT_EQ(Ex().m_pOutputTable->m_nFormat, 1);
    EXPECT_EQ(Ex().m_pOutputTable->m_strFormat, "csv");
    EXPECT_TRUE(Doc()->m_bModified);

    view = Show();
    EXPECT_TRUE(Control<QRadioButton>(view, "c1022")->isChecked());
    Control<QRadioButton>(view, "c1023")->click();
    EXPECT_FALSE(Control<QRadioButton>(view, "c1022")->isChecked());
    Leave();
    EXPECT_EQ(Ex().m_pOutputTable->m_nFormat, 0);
    EXPECT_EQ(Ex().m_pOutputTable->m_strFormat, "tsv");

    Ex().m_pOutputTable->m_nFormat = 2;
    view = Show();
    EXPECT_FALSE(Control<QRadioButton>(view, "c1022")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(view, "c1023")->isChecked());
}

TEST_F(V62_FormView, LeavingCommitsSilentlyAndMarksTheDocument)
{
    Doc()->m_bModified = false;
    CV62_FormView* view = Show();
    Control<QCheckBox>(view, "c1201")->click(); // tagged text off
    Control<QCheckBox>(view, "c1338")->click(); // document open on
    EXPECT_TRUE(view->IsModified());
    Leave();
    EXPECT_EQ(Ex().m_pOutputText->m_nOutput, 0);
    EXPECT_EQ(Ex().m_pOutputDoc->m_nOpen, 1);
    EXPECT_TRUE(Doc()->m_bModified);
    EXPECT_TRUE(CDialogRunner::Ran().isEmpty()); // no question asked
}

TEST_F(V62_FormView, ProgressRangeFollowsTheOutputsAndTheReportFollowsTextOrDocument)
{
    struct Case {
        bool table, text, doc;
        int range;
        bool report;
    } const cases[] = {
        {true, false, false, 7, false}, {false, true, false, 8, true},
        {false, true, true, 9, true},   {true, true, true, 10, true},
    };
    for (const Case& c : cases) {
        m_totals.clear();
        SetOutputs(c.table, c.text, c.doc);
        CV62_FormView* view = Show();
        EXPECT_EQ(RunAndReadRange(view), c.range) << c.range;
        EXPECT_EQ(m_totals.size(), c.report ? 1 : 0) << c.range;
        EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
        EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ 一括実行正常終了 ★★★"))) << c.range;
        Leave();
    }
}

// The view completes the output table before its run; the example's needs nothing added, so the
// view writes the seven columns the automatic run writes.
TEST_F(V62_FormView, RunWritesTheExamplesTableAsTheAutomaticRunDoes)
{
    SetOutputs(true, false, false);
    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    RunAndReadRange(view);
    const QString table = ReadUtf16Text(Ex().m_pOutputTable->m_strFName);
    EXPECT_TRUE(table.startsWith("品番\t品名\t分類\t在庫数\t掲載番号\t価格\t管理番号\r\n"
                                 "E006\t印鑑ケース\t事務用品\t9\t1\t1,500円\tE006-1\r\n"))
        << table.left(200).toStdString();
}

// A processed column newer than the table's column list (a file saved before the view was opened
// again): the view adds its entry, written, and marks the style sheet modified, so the close asks
// and a save keeps it; the automatic run of the saved file then writes what the window's run wrote.
TEST_F(V62_FormView, WhatTheViewAddsMarksTheStyleSheetSoTheSavedFileRunsTheSame)
{
    SetOutputs(true, false, false);
    ASSERT_NE(Show(), nullptr);
    EXPECT_FALSE(Doc()->m_bModified); // the example's list is whole: nothing to add
    Leave();
    CM0808_OutputTable& table = *Ex().m_pOutputTable;
    const auto forget = [&table] {
        std::erase_if(table.m_aField, [](const auto& field) { return field->m_strName == QStringLiteral("価格表示"); });
    };
    forget();
    table.m_nFieldMod = 0; // a table without its column list writes every column: no run changes
    ASSERT_NE(Show(), nullptr);
    EXPECT_FALSE(Doc()->m_bModified);
    Leave();
    forget();
    table.m_nFieldMod = 1;
    ASSERT_EQ(Doc()->Save(m_job, true), 0);

    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Doc()->m_bModified);
    EXPECT_TRUE(m_ui.Frame()->HasUnsavedChanges());
    ASSERT_NE(table.FindField(QStringLiteral("価格表示")), nullptr);
    RunAndReadRange(view);
    const QByteArray written = ReadAllBytes(table.m_strFName);
    EXPECT_TRUE(ReadUtf16Text(table.m_strFName).startsWith("品番\t品名\t分類\t在庫数\t掲載番号\t価格表示\t管理番号\r\n"));

    Leave();
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    EXPECT_TRUE(ReadUtf16Text(m_job).contains(QStringLiteral("<field name=\"価格表示\" output=\"yes\" mod_name=\"価格表示\"/>")));
    ASSERT_TRUE(QFile::remove(table.m_strFName));
    EXPECT_EQ(RunZwt(m_ui.Home().Path(), {"/auto", m_job}).exitCode, 100);
    EXPECT_EQ(ReadAllBytes(table.m_strFName), written);
}

// A rebuild that changes no run leaves the style sheet as it was saved: a column list in another
// order than the processed columns (a processed column moved up after the list was saved: the run
// takes its column order from the style sheet, so the window's table equals the saved file's), and
// an entry added to a table that is off.
TEST_F(V62_FormView, ARebuildThatChangesNoRunLeavesTheStyleSheetUnmodified)
{
    SetOutputs(true, false, false);
    auto& columns = Doc()->m_pTextProcess->m_aNewField;
    const auto moved = std::find_if(columns.begin(), columns.end(),
                                    [](const auto& field) { return field->GetName() == QStringLiteral("説明文"); });
    ASSERT_NE(moved, columns.end());
    std::iter_swap(moved, std::prev(moved)); // 上へ
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i]->m_nNum = int(i) + 1;
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_FALSE(m_ui.Frame()->HasUnsavedChanges());
    CM0808_OutputTable& table = *Ex().m_pOutputTable;
    RunAndReadRange(view);
    const QByteArray written = ReadAllBytes(table.m_strFName);
    ASSERT_FALSE(written.isEmpty());
    ASSERT_TRUE(QFile::remove(table.m_strFName));
    EXPECT_EQ(RunZwt(m_ui.Home().Path(), {"/auto", m_job}).exitCode, 100);
    EXPECT_EQ(ReadAllBytes(table.m_strFName), written);

    Leave();
    std::erase_if(table.m_aField, [](const auto& field) { return field->m_strName == QStringLiteral("価格表示"); });
    table.m_nOutput = 0;
    Ex().m_pOutputText->m_nOutput = 1;
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    ASSERT_NE(Show(), nullptr);
    EXPECT_NE(table.FindField(QStringLiteral("価格表示")), nullptr);
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_FALSE(m_ui.Frame()->HasUnsavedChanges());
}

// Output-table columns that nothing makes any more, an input column left unassigned when its file
// changed ("●在庫") and a deleted processed column, stay in the column list: the view names them,
// the run fails with 1010 on the first before it writes, and only the column dialog's OK with the
// column unticked takes an entry out. The saved file keeps the other, and the automatic run of it
// fails as the window's does.
TEST_F(V62_FormView, AColumnNothingMakesIsShownFailsTheRunAndStays)
{
    CM0808_OutputTable& table = *Ex().m_pOutputTable;
    table.FindField(QStringLiteral("在庫"))->m_strName = QStringLiteral("●在庫"); // as the remapping leaves it
    std::erase_if(Doc()->m_pTextProcess->m_aNewField,
                  [](const auto& field) { return field->GetName() == QStringLiteral("管理番号"); });
    SetOutputs(true, false, false);
    const QString tsv = table.m_strFName;
    ASSERT_TRUE(WriteAllBytes(tsv, "the earlier table"));
    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    const QLabel* missing = view->findChild<QLabel*>("missingColumns");
    EXPECT_TRUE(missing->isVisibleTo(view));
    EXPECT_EQ(missing->text(), QStringLiteral("不明な列：●在庫、管理番号"));
    const auto message = [](const QString& name, const QString& header) {
        return CStringTable::Load(1010)
            .replace("XXXX", name)
            .replace("YYYY", QStringLiteral("出力用表形式テキスト（変更フィールド名：%1）").arg(header));
    };
    const auto runFails = [&](const QString& name, const QString& header) {
        QString shown;
        Script::Answer(MessageAnswer::kOk, &shown);
        RunAndReadRange(view);
        EXPECT_EQ(shown, message(name, header).replace("\r\n", "\n"));
        EXPECT_EQ(ReadAllBytes(tsv), "the earlier table");
        EXPECT_TRUE(LogText().trimmed().endsWith(QStringLiteral("★★★ 一括実行異常終了 ★★★")));
    };
    runFails(QStringLiteral("●在庫"), QStringLiteral("在庫数"));

    QStringList names;
    CDialogRunner::Push([&names](QDialog& dialog) {
        CGridCtrl& grid = *static_cast<CFieldModDlg&>(dialog).Grid();
        for (int r = 1; r < grid.GetRows(); ++r) {
            names << grid.GetTextMatrix(r, 1);
            if (grid.GetTextMatrix(r, 1).startsWith(u'●'))
                grid.SetCellChecked(r, 2, false);
        }
        static_cast<CFieldModDlg&>(dialog).accept();
    });
    Control(view, "c1200")->click();
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"●在庫（不明）", "管理番号（不明）"}));
    EXPECT_EQ(table.FindField(QStringLiteral("●在庫")), nullptr);
    EXPECT_EQ(missing->text(), QStringLiteral("不明な列：管理番号"));
    runFails(QStringLiteral("管理番号"), QStringLiteral("管理番号"));

    Leave();
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    const QString saved = ReadUtf16Text(m_job);
    EXPECT_TRUE(saved.contains(QStringLiteral("<field name=\"管理番号\" output=\"yes\" mod_name=\"管理番号\"/>")));
    EXPECT_FALSE(saved.contains(QStringLiteral("●在庫")));
    const QString status = m_ui.Home().FilePath("usr/work/status.txt");
    EXPECT_EQ(RunZwt(m_ui.Home().Path(), {"/auto", m_job, "/s:" + status}).exitCode, 101);
    EXPECT_EQ(ReadUtf16Text(status), message(QStringLiteral("管理番号"), QStringLiteral("管理番号")) + "\r\n");
    EXPECT_EQ(ReadAllBytes(tsv), "the earlier table");
}

TEST_F(V62_FormView, CancelMidRunWritesNoEndLineAndShowsNoReport)
{
    SetOutputs(true, true, false);
    CV62_FormView* view = Show();
    EXPECT_EQ(RunAndReadRange(view, true), 9); // table and text
    EXPECT_TRUE(m_totals.isEmpty());
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ 一括実行開始 ★★★")));
    EXPECT_FALSE(log.contains(QStringLiteral("一括実行正常終了")));
    EXPECT_FALSE(log.contains(QStringLiteral("一括実行異常終了")));
}

TEST_F(V62_FormView, ACancelWhileTheLayoutApplicationWorksEndsTheRunAsACancel)
{
    // The layout application takes its time over the import; the main window is disabled during
    // the wait as the program does it.
    const QString slow = m_ui.Home().FilePath("slow_ptk7");
    ASSERT_TRUE(WriteAllBytes(slow, "#!/bin/sh\ncase \"$1\" in /import) sleep 10;; esac\nexec \"" ZWT_BUILD_DIR
                                    "/ptk7\" \"$@\"\n"));
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZWT_PTK7", slow.toLocal8Bit());
    CK7ControlScript::SetWaitHooks({[this] { m_ui.Frame()->setEnabled(false); }, [] {},
                                    [this] { m_ui.Frame()->setEnabled(true); }});
    const QString doc = Ex().m_pOutputDoc->m_strFName;
    ASSERT_TRUE(WriteAllBytes(doc, "the earlier document"));
    SetOutputs(false, true, true);
    CV62_FormView* view = Show();

    bool seen = false, enabled = false;
    QString shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = dynamic_cast<CProgressDlg*>(m_ui.App().GetProgress());
        if (progress == nullptr || progress->SubText() != QStringLiteral("文書ファイルを出力しています..."))
            return;
        poll.stop();
        seen = true;
        auto* cancel = progress->findChild<QPushButton*>("m_cancel");
        enabled = progress->isEnabled() && cancel->isEnabled();
        shown = progress->findChild<QLabel*>("m_subText")->text();
        cancel->click();
    });
    poll.start();
    QElapsedTimer clock;
    clock.start();
    Control(view, "c1196")->click();
    CK7ControlScript::SetWaitHooks({});

    EXPECT_TRUE(seen);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(shown, QStringLiteral("文書ファイルを出力しています..."));
    EXPECT_LT(clock.elapsed(), 8000); // the import was stopped, not waited for
    EXPECT_EQ(ReadAllBytes(doc), "the earlier document");
    EXPECT_TRUE(m_totals.isEmpty());
    EXPECT_TRUE(m_ui.Frame()->isEnabled());
    const QString log = LogText();
    EXPECT_FALSE(log.contains(QStringLiteral("一括実行正常終了")));
    EXPECT_FALSE(log.contains(QStringLiteral("一括実行異常終了")));
}

TEST_F(V62_FormView, ACancelAtTheLayoutApplicationsQuestionIsLoggedAsACancel)
{
    ASSERT_TRUE(m_ptk.StartHolder({m_ptk.MakeDocument("open.ptk", {"S"})})); // PT-K7 with an open document
    const std::shared_ptr<int> asked = CancelAtLayoutQuestion::Install();
    SetOutputs(false, true, true);
    CV62_FormView* view = Show();
    const qsizetype ran = CDialogRunner::Ran().size();
    Control(view, "c1196")->click();
    CPTK7DialogService::Install(nullptr);
    EXPECT_EQ(*asked, 1);
    EXPECT_EQ(CDialogRunner::Ran().size(), ran) << "no box";
    EXPECT_TRUE(m_totals.isEmpty());
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ 一括実行開始 ★★★"), QStringLiteral("一括実行は取り消されました")));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
}

// The window's run holds every output from before its first question to its end: an automatic
// run of the same style sheet meanwhile ends at once with exit 101, naming the window's process,
// and once the window's run has ended (here by a cancel) no lock of it is left.
TEST_F(V62_FormView, AnAutomaticRunWhileTheWindowsRunHoldsItsOutputsIsRefused)
{
    ASSERT_TRUE(m_ptk.StartHolder({m_ptk.MakeDocument("open.ptk", {"S"})})); // the run asks before it writes
    QString first; // the output the automatic run tries first
    const CRunFileCheck check(m_ui.App(), CRunFileCheck::Run::kBatch);
    for (const CRunFileCheck::File& file : check.Files())
        if (file.write && first.isEmpty())
            first = file.path;
    ASSERT_FALSE(first.isEmpty());
    const QString status = m_ui.Home().FilePath("usr/work/status.txt");
    int exitCode = -1;
    const std::shared_ptr<int> asked = CancelAtLayoutQuestion::Install([&] {
        exitCode = RunZwt(m_ui.Home().Path(), {"/auto", m_job, "/s:" + status}).exitCode;
    });
    SetOutputs(true, true, true);
    Control(Show(), "c1196")->click();
    CPTK7DialogService::Install(nullptr);
    ASSERT_EQ(*asked, 1);
    EXPECT_EQ(exitCode, 101);
    EXPECT_EQ(ReadUtf16Text(status), CStringTable::Load(1006)
                                         .replace("XXXX", first)
                                         .replace("YYYY", QString::number(QCoreApplication::applicationPid())) +
                                         "\r\n");
    EXPECT_FALSE(QFile::exists(CRunLocks::LockPath(first)));
}

// PT-K7 shows a document by the time the run reaches its document step: キャンセル there ends the
// run as a cancel, with no end line and no report; the tagged text written before stays whole and
// the earlier document stays.
TEST_F(V62_FormView, ACancelAtTheLayoutQuestionOfTheDocumentStepEndsTheRunAsACancel)
{
    ASSERT_EQ(Ex().m_pTemplateDoc->RefreshSections(), 0); // read now: the run asks only at its document step
    ASSERT_TRUE(m_ptk.StartHolder({m_ptk.MakeDocument("open.ptk", {"S"})}));
    const QString doc = Ex().m_pOutputDoc->m_strFName, text = Ex().m_pOutputText->m_strFName;
    ASSERT_TRUE(WriteAllBytes(doc, "the earlier document"));
    QFile::remove(text);
    const std::shared_ptr<int> asked = CancelAtLayoutQuestion::Install();
    SetOutputs(false, true, true);
    CV62_FormView* view = Show();
    Control(view, "c1196")->click();
    CPTK7DialogService::Install(nullptr);
    EXPECT_EQ(*asked, 1);
    EXPECT_TRUE(m_totals.isEmpty());
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
    EXPECT_EQ(ReadAllBytes(doc), "the earlier document");
    QFile expected(TestDataPath("example/catalogue_tagged.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QString tagged;
    ASSERT_TRUE(CTextEncoding::Decode(ReadAllBytes(text), CTextEncoding::kShiftJIS, tagged).ok());
    EXPECT_EQ(tagged, QString::fromUtf8(expected.readAll()));
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ 一括実行開始 ★★★"), QStringLiteral("文書ファイルの出力は取り消されました")));
}

// Window A, another instance, shows a style sheet: a batch run of this window whose table would
// be that file (here through a link) is refused before anything is written, naming the output;
// the file keeps its bytes and no progress window appears.
TEST_F(V62_FormView, ARunOntoTheStyleSheetAnotherWindowShowsIsRefused)
{
    const QString shownByA = m_ui.WriteExampleJob("usr/work/other.ksx");
    const QString link = m_ui.Home().FilePath("usr/work/other-link.tsv");
    ASSERT_TRUE(QFile::link(shownByA, link));
    CInstanceRegistry windowA;
    ASSERT_EQ(windowA.Listen(), 0);
    ASSERT_EQ(windowA.PublishTitle("ZWT - " + shownByA, CInstanceRegistry::CanonicalPath(shownByA)), 0);
    const QByteArray bytes = ReadAllBytes(shownByA);
    SetOutputs(true, false, false);
    Ex().m_pOutputTable->m_strFName = link;
    CV62_FormView* view = Show();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    EXPECT_EQ(RunAndReadRange(view), -1);
    EXPECT_EQ(shown, CStringTable::Load(1012).replace("XXXX", link).replace("\r\n", "\n"));
    EXPECT_EQ(ReadAllBytes(shownByA), bytes);
    EXPECT_TRUE(m_totals.isEmpty());
}

// The example job whose processed column 分類英名 takes a script table that never ends; it notes
// its process first.
class V62_FormViewWithLoopingScript : public V62_FormView {
protected:
    void EditJob() override
    {
        const QString table = m_ui.Home().FilePath("loop.txt");
        ASSERT_TRUE(WriteLoopingScriptTable(table, Started()));
        const QByteArray bytes = ReadAllBytes(m_job);
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        const QString lookup = QStringLiteral("fname=\"" ZWT_SOURCE_DIR "/examples/tables/分類一覧.csv\" sheet=\"\" encoding=\"シフトJIS\" "
                                              "rdb=\"yes\" format=\"csv\" search_field=\"1\" replace_field=\"2\" first_record=\"2\"");
        ASSERT_TRUE(text.contains(lookup));
        text.replace(lookup, QStringLiteral("fname=\"%1\" sheet=\"\" encoding=\"自動選択\"").arg(table));
        ASSERT_TRUE(WriteAllBytes(m_job, bytes.left(2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));
    }
    QString Started() const { return m_ui.Home().FilePath("started"); }
};

// キャンセル while the script runs ends it at once and the run as a cancel; the window takes input
// again at once.
TEST_F(V62_FormViewWithLoopingScript, ACancelWhileAScriptTableRunsEndsTheRunAtOnce)
{
    SetOutputs(true, false, false);
    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    CPressCancelOnceStarted cancel(m_ui.App(), Started());
    QElapsedTimer clock;
    clock.start();
    Control(view, "c1196")->click();

    EXPECT_TRUE(cancel.Pressed());
    EXPECT_LT(clock.elapsed(), 15000); // not the script's time limit
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ 一括実行開始 ★★★"), QStringLiteral("一括実行は取り消されました")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("loop.txt のスクリプトは取り消されました")));
    EXPECT_TRUE(m_totals.isEmpty());
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
    EXPECT_TRUE(m_ui.Frame()->isEnabled());
    EXPECT_TRUE(Control(view, "c1196")->isEnabled());
    const qint64 pid = ReadAllBytes(Started()).toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ProcessBecomesGone(pid));
}

// The example job whose second input holds a character that Shift-JIS has no form for.
class V62_FormViewWithUnwritableCharacter : public V62_FormView {
protected:
    void EditJob() override
    {
        const QString source = QStringLiteral(ZWT_SOURCE_DIR "/examples/products_utf16.csv");
        QString input = ReadUtf16Text(source);
        ASSERT_TRUE(input.contains(QStringLiteral("天然石")));
        input.replace(QStringLiteral("天然石"), QString::fromUtf16(u"天然石\U00020BB7"));
        ASSERT_TRUE(WriteAllBytes(Input(), QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(input.utf16()), input.size() * 2)));
        QString job = ReadUtf16Text(m_job);
        ASSERT_TRUE(job.contains(source));
        job.replace(source, Input());
        ASSERT_TRUE(WriteAllBytes(m_job, QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(job.utf16()), job.size() * 2)));
    }
    QString Input() const { return m_ui.Home().FilePath("products.csv"); }
};

// The run succeeds, and its end in the window says that a character became "?" and names the
// log file, whose line names the record.
TEST_F(V62_FormViewWithUnwritableCharacter, TheRunsEndSaysThatCharactersBecameQuestionMarks)
{
    SetOutputs(false, true, false);
    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    RunAndReadRange(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("シフトJISで表せない文字が 1 種類あり"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(Ex().m_pOutputText->m_strFName)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ログファイル：") + CTraceLog::CurrentFile())) << shown.toStdString();
    EXPECT_EQ(m_totals.size(), 1); // the report follows
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ 一括実行正常終了 ★★★")));
    EXPECT_TRUE(log.contains(QString::fromUtf16(u"U+20BB7「\U00020BB7」（最初のレコード　入力ファイル：") + Input()
                             + QStringLiteral("　ＤＢレコード番号：1）")))
        << log.toStdString();
}

TEST_F(V62_FormView, UnwritableOutputFolderStopsBeforeTheProgressWindow)
{
    Ex().m_pOutputText->m_strFName = QStringLiteral("/nonexistent-folder/out.txt");
    CV62_FormView* view = Show();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    EXPECT_EQ(RunAndReadRange(view), -1);
    EXPECT_TRUE(shown.contains(QStringLiteral("/nonexistent-folder/out.txt"))) << shown.toStdString();
    EXPECT_TRUE(LogText().contains(QStringLiteral("CV62_FormView::DoAction() [ERROR]")));
    EXPECT_TRUE(m_totals.isEmpty());
}

TEST_F(V62_FormView, UserPath)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("一覧.txt"));
    Ex().m_pOutputTable->m_nOutput = 0;
    CV62_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    Control<QCheckBox>(view, "c1193")->click();
    QStringList encodings; // the table's dialog offers only what the table is written in
    CDialogRunner::Push([&](QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>("c1020");
        for (int i = 0; list != nullptr && i < list->count(); ++i)
            encodings << list->itemText(i);
        static_cast<QFileDialog&>(dialog).selectFile(table);
        dialog.accept();
    });
    Control(view, "c1199")->click();
    EXPECT_EQ(encodings, QStringList{"Unicode"});
    if (!Control<QCheckBox>(view, "c1010")->isChecked())
        Control<QCheckBox>(view, "c1010")->click();
    ASSERT_TRUE(Control(view, "c1200")->isEnabled());
    CDialogRunner::Push([](QDialog& dialog) {
        auto& dlg = static_cast<CFieldModDlg&>(dialog);
        CGridCtrl& grid = *dlg.Grid();
        for (int r = 1; r < grid.GetRows(); ++r)
            grid.SetCellChecked(r, 2, grid.GetTextMatrix(r, 1) != QStringLiteral("説明"));
        dlg.accept(); // every column under a name of its own: taken as it is
    });
    Control(view, "c1200")->click();
    ASSERT_TRUE(Control(view, "c1196")->isEnabled());
    CV62_FormView::SetCompletionLauncher(nullptr); // the real report
    QString inputTotal, outputTotal;
    CDialogRunner::Push([&](QDialog& report) {
        inputTotal = report.findChild<QLineEdit*>("c1201")->text();
        outputTotal = report.findChild<QLineEdit*>("c1202")->text();
        report.findChild<QPushButton*>("c2")->click();
    });
    Control(view, "c1196")->click();

    EXPECT_TRUE(QFile::exists(table));
    // The same tagged text as the automatic run of the example writes.
    QFile expected(TestDataPath("example/catalogue_tagged.txt")), tagged(Ex().m_pOutputText->m_strFName);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    ASSERT_TRUE(tagged.open(QIODevice::ReadOnly));
    QString text;
    ASSERT_TRUE(CTextEncoding::Decode(tagged.readAll(), CTextEncoding::kShiftJIS, text).ok());
    EXPECT_EQ(text, QString::fromUtf8(expected.readAll()));
    EXPECT_TRUE(QFile::exists(Ex().m_pOutputDoc->m_strFName));
    EXPECT_EQ(CDialogRunner::Ran().last(), "ZWT:組版テキスト一括生成終了");
    EXPECT_FALSE(inputTotal.isEmpty());
    EXPECT_NE(outputTotal, "0");
    const CM080801_Field* description = Ex().m_pOutputTable->FindField(QStringLiteral("説明"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->m_nOutput, 0);

    Leave();
    EXPECT_TRUE(Doc()->m_bModified);
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    ASSERT_EQ(m_ui.App().OpenKSX(m_job), 0);
    m_ui.Services().ResetViews();
    view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Control<QCheckBox>(view, "c1193")->isChecked());
    EXPECT_EQ(Ex().m_pOutputTable->m_strFName, table);
    EXPECT_EQ(Ex().m_pOutputTable->FindField(QStringLiteral("説明"))->m_nOutput, 0);
}
