/*
 * Drives the view that creates a sample document, from its inputs to the finished run. The tests
 * set up the file process in the model, open the view through the tree, press its buttons and then
 * compare the model, the log, the boxes shown and the bytes of the document. The view reads the
 * model when it is shown and writes its edits back when it is left or run, so model changes come
 * before Show() and results are read after Leave() or a run. Runs that are cancelled or fail must
 * leave the document and the button as they were.
 */
#include "views/V11_FormView.h"

#include "core/TraceLog.h"
#include "core/PTK7DialogService.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "tests/core/PtkTestHome.h"
#include "tests/core/CancelAtLayoutQuestion.h"
#include "tests/ui/SampleCreationPath.h"
#include "tests/ui/WholeTexts.h"
#include "views/QtServices.h"

#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class V11_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        // Set before the application starts and removed in TearDown, because the environment
        // belongs to the whole process and would reach later tests.
        qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
        // Only the path; the file exists once SetSampleDoc() or a test has made it.
        m_sample = m_ui.Home().FilePath("usr/work/サンプル文書.ptk");
    }
    void TearDown() override
    {
        qunsetenv("ZWT_PTK7");
        // The replacement is static and may hold references to a test's local variables, so it
        // must not outlive the test.
        CV11_FormView::SetColumnUseDialog(nullptr);
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CV11_FormView* Show()
    {
        // Null when the click did not bring up this view, for example because the view before it
        // refused to be left.
        m_ui.Click(TreeItem(m_ui, QStringLiteral("サンプル作成")));
        return qobject_cast<CV11_FormView*>(m_ui.Frame()->GetFormView());
    }
    // Any other tree item would do: leaving is what makes the view commit its edits to the model.
    void Leave() { m_ui.Click(TreeItem(m_ui, QStringLiteral("テスト実行"))); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    CM01_FileProcess& Fp() { return *Doc()->m_pFileProcess; }
    template <class T = QPushButton> static T* Control(CV11_FormView* v, const char* name)
    {
        return v->findChild<T*>(name);
    }
    // The sample document set in the model: a copy of the example's template, section "本文".
    void SetSampleDoc()
    {
        // An existing copy is kept, so repeated calls in a loop do not undo what a run wrote. The
        // ASSERT ends only this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        if (!QFile::exists(m_sample)) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_SOURCE_DIR "/examples/catalogue_template.ptk"), m_sample));
            // QFile::copy takes over the permissions of the source, which may be read-only, and
            // the run has to write into the copy.
            QFile::setPermissions(m_sample, QFile::ReadOwner | QFile::WriteOwner);
        }
        Fp().m_pSampleDoc->SetFromView({m_sample, QStringLiteral("本文"), {"表紙", "本文", "奥付"}});
    }
    QString LogText() const
    {
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // The log is UTF-16, so the number of characters is half the number of bytes.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // The log after the last start line of a sample creation.
    QString RunLog() const
    {
        const QString log = LogText();
        // The log grows over several runs, so only the last one is looked at. Without a start line
        // the index is -1 and mid() gives the whole log.
        return log.mid(log.lastIndexOf(QStringLiteral("★★★ サンプル作成開始 ★★★")));
    }
    // Runs from the view, the report closed by script; its input count, or "" when none came.
    QString Run(CV11_FormView* view)
    {
        QString inputCount;
        CDialogRunner::Push([&](QDialog& report) {
            inputCount = report.findChild<QLineEdit*>("c1201")->text();
            report.findChild<QPushButton*>("c2")->click();
        });
        Control(view, "c1026")->click();
        // A run that ends early never opens the report, and its script stays queued. It has to go:
        // it would answer some later dialog and write to a local variable that no longer exists.
        if (inputCount.isEmpty() && CDialogRunner::PendingScripts() > 0)
            CDialogRunner::Reset();
        return inputCount;
    }

    // Declared before m_ui, so it is set up before the application and outlives it.
    CPtkTestHome m_ptk;
    CUiTestApp m_ui;
    QString m_job;
    QString m_sample;
};

} // namespace

// 実行 is enabled once everything it needs is set; until then the line beside it names what is
// missing (a new style sheet has no sample document and no section).
TEST_F(V11_FormView, RunButtonNeedsInputsDocumentSectionRecordsAndColumnsAndSaysWhatIsMissing)
{
    const QString document = "サンプル文書のファイル名（「参照」で PT-K7 の文書を選びます）";
    const struct {
        const char* change;
        bool enabled;
        QString missing;
    } cases[] = {{"", true, ""},
                 {"no document", false, document + "、使用セクション名"},
                 {"no section", false, "使用セクション名"},
                 {"no columns", false, "組版に使用するフィールド（「選択」）"},
                 {"no records", false, "サンプル文書に使用するレコード"},
                 {"numbers only", true, ""},
                 {"no inputs", false, "入力ファイル（ツリーの「入力ファイル」）"}};
    // The cases share one document, so the column layouts are saved here and put back at the start
    // of each round, together with the sample document and the records.
    std::vector<QList<int>> layouts;
    for (const auto& order : Fp().m_pFldFormat->m_aOrder)
        layouts.push_back(order->m_aLayout);
    for (const auto& c : cases) {
        const QString change = QString::fromLatin1(c.change);
        for (size_t i = 0; i < layouts.size(); ++i)
            Fp().m_pFldFormat->m_aOrder[i]->m_aLayout = layouts[i];
        ASSERT_NO_FATAL_FAILURE(SetSampleDoc());
        Fp().m_pSampleRecord->SetFromView(1, 1, 1, QString());
        // Empties the section as well, which is why this case names two missing things, joined by
        // "、".
        if (change == "no document")
            Fp().m_pSampleDoc->SetFromView({});
        if (change == "no section")
            Fp().m_pSampleDoc->SetFromView({m_sample, QString(), {}});
        if (change == "no columns")
            for (auto& order : Fp().m_pFldFormat->m_aOrder)
                order->m_aLayout.clear();
        // Both cases have no record counts. The numbers "1-3" alone are enough to enable the
        // button.
        if (change == "no records" || change == "numbers only")
            Fp().m_pSampleRecord->SetFromView(0, 0, 0, change == "numbers only" ? "1-3" : "");
        // Not put back by the next round, so this case has to stay the last one.
        if (change == "no inputs")
            Fp().m_pOrgDB->m_aOrder.clear();
        CV11_FormView* view = Show();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Control(view, "c1026")->isEnabled(), c.enabled) << c.change;
        EXPECT_EQ(Control<QLabel>(view, "runHint")->text(),
                  c.missing.isEmpty() ? QString() : "実行するには、" + c.missing + "を指定してください。")
            << c.change;
        // Showing the view and filling in the hint must not count as an edit.
        EXPECT_FALSE(view->IsModified());
        Leave();
    }
}

TEST_F(V11_FormView, ColumnDialogOkMarksModifiedAndTheCommitNumbersTheTypesetColumns)
{
    Fp().m_pFldFormat->m_aOrder[5]->m_aLayout = {9}; // an unused position that must go
    QList<CM010201_Order*> usedSeen;
    int answer = QDialog::Rejected;
    CV11_FormView::SetColumnUseDialog([&](const QList<CM010201_Order*>& used, QList<CM010201_Order*>& layout, QWidget*) {
        usedSeen = used;
        // The place in the list becomes the position: used[6], "説明", gets 1, and used[0], "商品コード",
        // listed twice, gets 2 and 3. The commit turns this into "説明=1" and "商品コード=2,3" and clears
        // the 9 set above on "在庫".
        if (answer == QDialog::Accepted)
            layout = {used[6], used[0], used[0]};
        return answer;
    });
    CV11_FormView* view = Show();
    Control(view, "c1092")->click();
    EXPECT_FALSE(view->IsModified()); // cancelled
    EXPECT_EQ(usedSeen.size(), 7);
    Control<QRadioButton>(view, "c1094")->click(); // already set
    EXPECT_FALSE(view->IsModified());

    answer = QDialog::Accepted;
    Control(view, "c1092")->click();
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(Control(view, "c1092")->isEnabled());
    // The numbers are written to the model only now; until here the dialog's result is held by the
    // view.
    Leave();
    QStringList layouts;
    for (const auto& order : Fp().m_pFldFormat->m_aOrder) {
        QStringList positions;
        for (int p : order->m_aLayout)
            positions << QString::number(p);
        layouts << order->GetName() + "=" + positions.join(',');
    }
    EXPECT_EQ(layouts, QStringList({"商品コード=2,3", "商品名=", "よみ=", "分類=", "価格=", "在庫=", "説明=1"}));
    EXPECT_TRUE(Doc()->m_bModified);
}

TEST_F(V11_FormView, OverwriteQuestionOnlyForTheAutoGenerationDocumentInOverwriteMode)
{
    ASSERT_NO_FATAL_FAILURE(SetSampleDoc());
    // The same file as the sample document, which is the condition for the question.
    Fp().m_pKSXAutoDoc->SetFromView({m_sample, QStringLiteral("本文"), {"本文"}});
    const QString sampleText = Doc()->m_pInitial->m_SampleText.GetValue();

    // Overwrite: the question comes first; Cancel ends the run without an end line.
    CV11_FormView* view = Show();
    QString shown;
    Script::Answer(MessageAnswer::kCancel, &shown);
    Control(view, "c1026")->click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("スタイル文自動生成で使用されたサンプル文書ファイルに上書きします。")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("よろしいですか？")));
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ サンプル作成開始 ★★★"), QStringLiteral("サンプル作成は取り消されました")));
    // The cancel comes before any output, so the text file has not been written.
    EXPECT_FALSE(QFile::exists(sampleText));
    EXPECT_TRUE(Control(view, "c1026")->isEnabled());

    // Append: no question, and the whole run with its report.
    Control<QRadioButton>(view, "c1093")->click();
    // The question of the first run is already in the list, so only what is added from here on is
    // compared.
    const qsizetype ran = CDialogRunner::Ran().size();
    EXPECT_EQ(Run(view), "40");
    EXPECT_EQ(CDialogRunner::Ran().mid(ran), QStringList({"ZWT:サンプル作成完了"}));
    EXPECT_TRUE(RunLog().trimmed().endsWith(QStringLiteral("★★★ サンプル作成正常終了 ★★★")));
    EXPECT_TRUE(QFile::exists(sampleText));
    // The run itself has committed the choice of append; the view has not been left.
    EXPECT_EQ(Fp().m_pLayoutFile->GetOutput(), 1);
}

TEST_F(V11_FormView, ACancelAtTheLayoutApplicationsQuestionIsLoggedAsACancel)
{
    ASSERT_NO_FATAL_FAILURE(SetSampleDoc());
    ASSERT_TRUE(m_ptk.StartHolder({m_ptk.MakeDocument("open.ptk", {"S"})})); // PT-K7 with an open document
    const std::shared_ptr<int> asked = CancelAtLayoutQuestion::Install();
    const QByteArray before = ReadAllBytes(m_sample);
    CV11_FormView* view = Show();
    const qsizetype ran = CDialogRunner::Ran().size();
    Control(view, "c1026")->click();
    // Removed right after the click, before the checks, so the service that cancels does not stay
    // installed for later tests.
    CPTK7DialogService::Install(nullptr);
    EXPECT_EQ(*asked, 1);
    EXPECT_EQ(CDialogRunner::Ran().size(), ran) << "no box, no report";
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ サンプル作成開始 ★★★"), QStringLiteral("サンプル作成は取り消されました")));
    // A cancelled run must also have given up its progress display.
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
    EXPECT_EQ(ReadAllBytes(m_sample), before);
    EXPECT_TRUE(Control(view, "c1026")->isEnabled());
}

TEST_F(V11_FormView, FailuresShowTheirMessageAndEndAbnormally)
{
    ASSERT_NO_FATAL_FAILURE(SetSampleDoc());
    const QString exeFolder = m_ui.Home().FilePath("sys/ext_exe/");
    // Stands in for the import program and reports failure through its exit code. It is started as
    // a program, so it needs the execute permission.
    WriteAllBytes(exeFolder + "fail.vbs", "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(exeFolder + "fail.vbs", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char* fault;
        QString message; // the start of the one box shown
        // Whether the log also has an error line from DoAction(). Only the outputs that cannot be
        // written give one, though all three runs end as abnormal.
        bool errorLine;
    } cases[] = {
        {"outputs not writable", QStringLiteral("下記ファイルに出力できません。"), true},
        {"record numbers", QStringLiteral("サンプル文書に使用するオリジナルDBレコード番号の指定が正しくありません。"), false},
        {"typesetting fails", QStringLiteral("サンプル文書作成に失敗しました。"), false},
    };
    for (const auto& c : cases) {
        const QString fault = QString::fromLatin1(c.fault);
        CZWTINI& ini = *m_ui.App().GetINI();
        const QString sampleLog = ini.GetRawText(CZWTINI::kSampleLogFName);
        if (fault == "outputs not writable")
            ini.SetText(CZWTINI::kSampleLogFName, QStringLiteral("/nonexistent-folder/log.txt"));
        // "1-x" is not a valid range. The other cases pass no numbers and use the counts, so only
        // the intended fault is present.
        Fp().m_pSampleRecord->SetFromView(1, 1, 1, fault == "record numbers" ? "1-x" : "");
        if (fault == "typesetting fails")
            ini.SetText(CZWTINI::kLayoutSoftImportExe, QStringLiteral("fail.vbs"));
        const QByteArray before = ReadAllBytes(m_sample);
        CV11_FormView* view = Show();
        QString shown;
        Script::Answer(MessageAnswer::kOk, &shown);
        // The message box takes the first script, the answer above. The report never comes, so
        // Run() drops its own script and gives an empty count.
        EXPECT_EQ(Run(view), "") << c.fault;
        EXPECT_TRUE(shown.startsWith(c.message)) << c.fault << ": " << shown.toStdString();
        const QString log = RunLog();
        EXPECT_EQ(log.contains(QStringLiteral("CV11_FormView::DoAction() [ERROR]")), c.errorLine) << c.fault;
        EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("★★★ サンプル作成異常終了 ★★★"))) << c.fault;
        EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
        EXPECT_EQ(ReadAllBytes(m_sample), before) << c.fault; // the user's document as it was
        EXPECT_TRUE(Control(view, "c1026")->isEnabled()) << c.fault;
        // Both settings are put back in each round, whichever the case changed, so the next one
        // starts with a working setup.
        ini.SetText(CZWTINI::kSampleLogFName, sampleLog);
        ini.SetText(CZWTINI::kLayoutSoftImportExe, QStringLiteral("k7_cntrl.vbs"));
        Leave();
    }
}

TEST_F(V11_FormView, UserPath)
{
    SSampleReport report;
    // Goes the user's way from the empty view to the closed report, and returns what the report
    // said for the checks below.
    ASSERT_NO_FATAL_FAILURE(CreateExampleSample(m_ui, m_sample, report));
    EXPECT_EQ(report.inputRecords, "40");
    EXPECT_EQ(report.outputRecords, "1"); // the average record
    EXPECT_TRUE(QFile::exists(report.logPath)) << report.logPath.toStdString();
    EXPECT_TRUE(QFile::exists(Doc()->m_pInitial->m_SampleText.GetValue()));
    // Read back from the document itself: the average record has to have arrived in the chosen
    // section, not just in the report.
    EXPECT_TRUE(CPtkTestHome::SectionText(m_sample, QStringLiteral("本文")).contains(QStringLiteral("<C xR=\"平均レコード\"/>")));
    EXPECT_EQ(Fp().m_pSampleDoc->GetFName(), m_sample);
    EXPECT_EQ(Fp().m_pSampleDoc->GetSection(), "本文");
    EXPECT_TRUE(Fp().m_pSampleDB->HasRecords());
}

TEST_F(V11_FormView, ChoosingADocumentWidensTheSectionListToItsSections)
{
    // The first section's name is long on purpose: it is the one selected after the choice, and a
    // list that kept its width would cut it off.
    const QString doc = m_ptk.MakeDocument("章立て.ptk", {"第一部　商品カタログ本文", "奥付"});
    CV11_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    // Pushed before the click, as the file dialog opens and is answered inside it.
    Script::ChooseFile(doc);
    Control(view, "c1085")->click();
    ProcessQueued(); // the layout follows
    EXPECT_EQ(Control<QComboBox>(view, "c1086")->currentText(), "第一部　商品カタログ本文");
    EXPECT_EQ(WholeTexts::Problems(*view), QStringList());
}
