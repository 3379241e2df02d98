/*
 * Edits the settings for creating a sample and runs the creation. LoadSettings copies the model's
 * values into members, the control handlers change only those members, and ApplyToModel writes
 * them back. DoAction reads the model and not the members, so edits must have been applied before
 * a run. It makes the checks, takes the locks and opens the progress window, then RunStages does
 * the work stage by stage and shows the report. The function that shows the column dialog is set
 * from outside and shared by all instances.
 */
#include "views/V11_FormView.h"

#include "ui_V11_FormView.h"

#include "core/MessageAlert.h"
#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D114_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M0102_ColumnLists.h"
#include "model/M01_FileProcess.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E11_CreateLayoutFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_CreateSampleLog.h"
#include "prepare/E11_MakeKumiSample.h"
#include "prepare/E11_UseRecord.h"
#include "views/MainFrm.h"

#include <QPointer>
#include <optional>

namespace {

// The holder is created on first use, so SetColumnUseDialog can be called before any view exists.
// Until it is set it stays empty, and OnColumnDialog then does nothing.
CV11_FormView::ColumnUseDialog& ColumnDialog()
{
    static CV11_FormView::ColumnUseDialog dialog;
    return dialog;
}

void LogError() { ZWT_LOG(1, QStringLiteral("CV11_FormView::DoAction() [ERROR]")); }

} // namespace

CV11_FormView::CV11_FormView(const SFormViewContext& context, QWidget* parent)
    : CRunFormViewBase(EFormView::V11, context, parent), m_ui(std::make_unique<Ui::V11_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    LoadSettings();

    // These handlers use signals that only user action raises (activated, textEdited, clicked).
    // Setting text or check marks from code, as SetControls does, therefore doesn't mark the view
    // as modified.
    connect(m_ui->c1086, &QComboBox::activated, this, [this] {
        m_doc.section = m_ui->c1086->currentText();
        SetModified(true);
    });
    connect(m_ui->c1090, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_strNum = text;
        SetModified(true);
        UpdateControlStates();
    });
    connect(m_ui->c1089, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nAve, on, true); });
    connect(m_ui->c1091, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nMax, on, true); });
    connect(m_ui->c1018, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nMin, on, true); });
    connect(m_ui->c1093, &QRadioButton::clicked, this, [this] { OnLayoutMode(1); });
    connect(m_ui->c1094, &QRadioButton::clicked, this, [this] { OnLayoutMode(0); });
    connect(m_ui->c1092, &QPushButton::clicked, this, &CV11_FormView::OnColumnDialog);
    connect(m_ui->c1085, &QPushButton::clicked, this, [this] {
        BrowseTemplate(m_ui->c1085, 5, *m_ui->c1084, *m_ui->c1086, m_doc.fname, m_doc.section, m_doc.sections,
                       QStringLiteral("サンプル文書 (*.ptk)|*.ptk||"));
    });
    connect(m_ui->c1026, &QPushButton::clicked, this, [this] { OnRun(m_ui->c1026); });

    SetControls();
    SetModified(false);
}

// Defined here because unique_ptr needs the complete Ui::V11_FormView to delete it, and
// ui_V11_FormView.h is included above.
CV11_FormView::~CV11_FormView() = default;

void CV11_FormView::SetColumnUseDialog(ColumnUseDialog dialog) { ColumnDialog() = std::move(dialog); }

// Null when no document is bound; callers must test the result before using it.
CM01_FileProcess* CV11_FormView::FileProcess() const
{
    CKSX* doc = Document();
    return doc != nullptr ? doc->m_pFileProcess.get() : nullptr;
}

// Without a document the members keep their initial values and the column lists are not built.
void CV11_FormView::LoadSettings()
{
    const CM01_FileProcess* process = FileProcess();
    if (process == nullptr)
        return;
    const CM0104_SampleDoc& doc = *process->m_pSampleDoc;
    m_doc = {doc.GetFName(), doc.GetSection(), doc.GetSectionNames()};
    const CM0105_SampleRecord& records = *process->m_pSampleRecord;
    m_nAve = records.GetAve();
    m_nMin = records.GetMin();
    m_nMax = records.GetMax();
    m_strNum = records.GetNum();
    m_nLayoutOutput = process->m_pLayoutFile->GetOutput();
    BuildColumnLists();
}

// Needs a bound document, since FileProcess() is used unchecked; LoadSettings tests it first.
// Orders with m_nKSX below 1 leave the layout list and the rest keep their sequence: values 2, 0,
// 1 become 2, 1.
void CV11_FormView::BuildColumnLists()
{
    const CM0102_FldFormat::OrderList& orders = FileProcess()->m_pFldFormat->m_aOrder;
    m_aUsed = CM0102_ColumnLists::ByUseOrder(orders);
    m_aLayout = CM0102_ColumnLists::ByLayoutOrder(orders);
    m_aLayout.removeIf([](const CM010201_Order* o) { return o->m_nKSX < 1; });
}

// A flag counts as on only at exactly 1. Any output value other than 1 selects c1094, so one of
// the two radio buttons is always the chosen one.
void CV11_FormView::SetControls()
{
    m_ui->c1084->SetPathName(m_doc.fname);
    FillSectionList(*m_ui->c1086, m_doc.sections, m_doc.section);
    m_ui->c1090->setText(m_strNum);
    m_ui->c1089->setChecked(m_nAve == 1);
    m_ui->c1091->setChecked(m_nMax == 1);
    m_ui->c1018->setChecked(m_nMin == 1);
    m_ui->c1093->setChecked(m_nLayoutOutput == 1);
    m_ui->c1094->setChecked(m_nLayoutOutput != 1);
    UpdateControlStates();
}

void CV11_FormView::OnLayoutMode(short mode)
{
    // A click on the button already chosen also arrives here and must not mark the view as
    // modified.
    if (m_nLayoutOutput == mode)
        return;
    m_nLayoutOutput = mode;
    SetModified(true);
    UpdateControlStates();
}

void CV11_FormView::UpdateControlStates()
{
    // 実行 waits for every one of these; the line beside it names those still missing.
    const bool records = !m_strNum.isEmpty() || m_nAve == 1 || m_nMin == 1 || m_nMax == 1;
    // With only the section name and the fields unset, the hint names those two joined by "、" and
    // the button is disabled. The record text is tested only for being non-empty; its format is
    // checked in the second stage of the run.
    QStringList missing;
    if (!HasInputFiles())
        missing << QStringLiteral("入力ファイル（ツリーの「入力ファイル」）");
    if (m_doc.fname.isEmpty())
        missing << QStringLiteral("サンプル文書のファイル名（「参照」で PT-K7 の文書を選びます）");
    if (m_doc.section.isEmpty())
        missing << QStringLiteral("使用セクション名");
    if (!records)
        missing << QStringLiteral("サンプル文書に使用するレコード");
    if (m_aLayout.isEmpty())
        missing << QStringLiteral("組版に使用するフィールド（「選択」）");
    m_ui->c1026->setEnabled(missing.isEmpty());
    m_ui->runHint->setText(missing.isEmpty() ? QString()
                                             : QStringLiteral("実行するには、%1を指定してください。").arg(missing.join(u'、')));
}

void CV11_FormView::OnColumnDialog()
{
    if (!ColumnDialog())
        return;
    m_ui->c1092->setEnabled(false);
    // The dialog works on a copy, so anything but Accepted leaves m_aLayout as it was. The view
    // may be destroyed while the dialog is open, hence the guarded pointer: after the call no
    // member may be touched until it has been tested. The button stays disabled meanwhile, so it
    // can't open a second dialog.
    QList<CM010201_Order*> layout = m_aLayout;
    const QPointer<CV11_FormView> self(this);
    const int result = ColumnDialog()(m_aUsed, layout, this);
    if (!self)
        return;
    if (result == QDialog::Accepted) {
        m_aLayout = layout;
        SetModified(true);
    }
    m_ui->c1092->setEnabled(true);
    UpdateControlStates();
}

void CV11_FormView::ApplyToModel()
{
    CM01_FileProcess* process = FileProcess();
    if (process == nullptr)
        return;
    // The order is stored before the palette page is refreshed, so that the refresh finds the new
    // order in the model.
    process->m_pFldFormat->SetLayoutOrder(m_aLayout);
    if (CMainFrame* frame = Frame())
        frame->RefreshPalettePage(0);
    process->m_pSampleDoc->SetFromView(m_doc);
    process->m_pSampleRecord->SetFromView(m_nAve, m_nMin, m_nMax, m_strNum);
    process->m_pLayoutFile->SetFromView(m_nLayoutOutput);
}

void CV11_FormView::DoAction()
{
    ZWT_LOG(1, QStringLiteral("★★★ サンプル作成開始 ★★★"));
    CM01_FileProcess* process = FileProcess();
    if (process == nullptr)
        return;
    // Asks first when the sample document has the same file name as the automatic generation's
    // document and the layout output is 0. Anything but OK ends the run before a file is checked
    // or locked.
    if (process->m_pSampleDoc->GetFName() == process->m_pKSXAutoDoc->GetFName()
        && process->m_pLayoutFile->GetOutput() == 0) {
        CMessageAlert question(DialogParent(), 304, 303, MessageType::kOkCancel);
        if (question.m_nResult != MessageAnswer::kOk) {
            LogCancel(QStringLiteral("サンプル作成")); // no end line
            return;
        }
    }
    CZWTApp* app = CZWTApp::Instance();
    CE01_CheckExportFile check;
    const CRunFileCheck files(*app, CRunFileCheck::Run::kSample);
    CRunLocks locks; // held until the run ends, however it ends
    // The tests run from left to right and stop at the first non-zero result, so locks are taken
    // only after the output check has passed.
    if (files.CheckOutputs() != 0 || locks.Lock(files) != 0 || check.CheckCreateSample() != 0) {
        LogError();
        ZWT_LOG(1, QStringLiteral("★★★ サンプル作成異常終了 ★★★"));
        return;
    }
    app->ShowProgress(QStringLiteral("サンプル作成"), QStringLiteral("サンプル作成を実行しています..."), 0, 6, 1);
    // Starts as failed, so a database that can't be reloaded ends as a failure without entering
    // RunStages. CloseProgress comes first in the condition below, so the window is closed
    // whatever the outcome; a cancel it reports overrides even a failure.
    int outcome = kFailed;
    if (process->m_pOrgDB->ReloadOrgDB() != 0)
        LogError();
    else
        outcome = RunStages(*process, locks);
    // A cancel writes no end line.
    if (app->CloseProgress() || outcome == kCancelled) {
        LogCancel(QStringLiteral("サンプル作成"));
        return;
    }
    ZWT_LOG(1, outcome == kFailed ? QStringLiteral("★★★ サンプル作成異常終了 ★★★") : QStringLiteral("★★★ サンプル作成正常終了 ★★★"));
}

// Returns kDone, kCancelled or kFailed. The stage objects live out here rather than in the lambdas
// because later stages and the report use what earlier ones made.
int CV11_FormView::RunStages(CM01_FileProcess& process, CRunLocks& locks)
{
    CKSX* doc = Document();
    CZWTApp* app = CZWTApp::Instance();
    // Made in this order and destroyed in the reverse; the log outlives the report.
    std::optional<CE11_UseRecord> useRecord;
    std::optional<CE11_CreateSampleDB> sampleDB;
    std::optional<CE11_CreateLayoutFile> layoutFile;
    std::optional<CE11_CreateSampleLog> sampleLog;
    std::optional<CE11_MakeKumiSample> kumiSample;
    bool cancelled = false; // at the layout application's question
    struct Stage {
        QString text;
        std::function<bool()> work; // true on success
        int message;                // shown on failure (caption: the id before); 0 for none
    };
    // The order is binding: the layout stage dereferences sampleDB and useRecord, and the log
    // stage useRecord. They are filled by then, because a failing stage ends the loop.
    const Stage stages[] = {
        {QStringLiteral("サンプル文書ファイルの使用セクションを読み込んでいます..."),
         [&] {
             if (const int refreshed = process.m_pSampleDoc->RefreshSections(); refreshed != 0) {
                 cancelled = refreshed == kSectionsCancelled;
                 if (!cancelled)
                     LogError();
                 return false;
             }
             // The view's copy and the combo box get the names just read; the chosen section stays
             // unchanged.
             m_doc.sections = process.m_pSampleDoc->GetSectionNames();
             FillSectionList(*m_ui->c1086, m_doc.sections, m_doc.section);
             return true;
         },
         0},
        {QStringLiteral("使用するレコード書式をチェックしています..."),
         [&] {
             useRecord.emplace(process.m_pOrgDB.get(), process.m_pSampleRecord->GetNum(), 0);
             return useRecord->CheckFormat() == 0;
         },
         219},
        {QStringLiteral("サンプルDBを作成しています..."),
         [&] { return sampleDB.emplace(doc).ExecProc() == 0; }, 221},
        {QStringLiteral("サンプル文書を作成しています..."),
         [&] { return layoutFile.emplace(&*sampleDB, &*useRecord, doc).ExecProc() == 0; }, 223},
        {QStringLiteral("サンプル作成結果ファイルを作成しています..."),
         [&] { return sampleLog.emplace(&*useRecord, doc).ExecProc() == 0; }, 223},
        {QStringLiteral("サンプル文書ファイルを開いています..."),
         [&] { return kumiSample.emplace().ExecProc(doc) == 0; }, 223},
    };
    for (const Stage& stage : stages) {
        if (app->StepProgress())
            return kCancelled;
        app->SetProgress(stage.text, 0, 1, 1);
        if (!stage.work()) {
            // Work reports only true or false, so this flag separates a cancel from a failure and
            // keeps the error box away. A failed record check, for example, shows message 219 with
            // caption 218.
            if (cancelled)
                return kCancelled;
            if (stage.message != 0)
                CMessageAlert(DialogParent(), stage.message, stage.message - 1, MessageType::kError);
            return kFailed;
        }
        // Catches a cancel made during the stage before the next one starts.
        if (app->StepSubProgress())
            return kCancelled;
    }
    // The report comes once the window is closed, and not after a cancel.
    if (app->StepProgress() || app->CloseProgress())
        return kCancelled;
    locks.Unlock(); // the report only reads
    CD114_Dialog report(this, *sampleLog);
    CDialogRunner::Exec(report);
    return kDone;
}

// Edit commands are claimed wherever the focus is, but enabled only while the record field c1090
// has it, the one field OnCommand passes them to.
bool CV11_FormView::HandlesCommand(int id) const { return IsEditCommand(id); }

bool CV11_FormView::IsCommandEnabled(int /*id*/, bool& /*checked*/) const { return m_ui->c1090->hasFocus(); }

void CV11_FormView::OnCommand(int id) { EditCommand(*m_ui->c1090, id); }
