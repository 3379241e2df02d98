/*
 * Edits the row-extraction conditions and their logical operator in a working state that Load
 * fills from the document and ApplyToModel writes back. The shared condition list reports edits by
 * signal; they set the modified flag, which in turn drives the apply and revert buttons. A test
 * first applies pending edits, then reloads the input, gathers and selects records, writes the
 * file and starts the display script. Progress calls between these steps give the user the chance
 * to cancel.
 */
#include "views/V31_FormView.h"

#include "ui_V31_FormView.h"

#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/ShowFilesLauncher.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "dialogs/D311_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "engine/E60_CheckFieldNames.h"
#include "engine/E62_CreateSelectRecordFile.h"
#include "engine/E62_SelectRecord.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "views/GridCtrl.h"

namespace {
constexpr int kCopy = 57634, kPaste = 57637, kDelete = 32836;
const QString kTestName = QStringLiteral("行抽出テスト");
} // namespace

CV31_FormView::CV31_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V31, context, parent), m_ui(std::make_unique<Ui::V31_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    m_pList = new RecordConditionList(
        this, {m_ui->c1315, m_ui->c1031, m_ui->c1032, m_ui->c1033}, 148, 147,
        [this](const CM0200_FieldItem::Texts* current, CM0200_FieldItem::Texts& result) {
            CD311_Dialog dlg(this, current, *Document(), *Ini());
            // The result is filled in on acceptance alone, so a cancelled dialog hands nothing
            // back to the list.
            if (CDialogRunner::Exec(dlg) != QDialog::Accepted)
                return false;
            result = dlg.Result();
            return true;
        },
        [this] { return KnownColumns(); }, [this] { return Selection(); });
    connect(m_pList, &CConditionListEditor::Edited, this, [this] { SetModified(true); });
    connect(m_pList, &CConditionListEditor::Updated, this, &CV31_FormView::UpdateButtons);
    connect(this, &CFormViewBase::ModifiedChanged, this, &CV31_FormView::UpdateButtons);
    // clicked comes from the user and not from setChecked, so Show raises no edit. Clicking the
    // operator already chosen is no edit either.
    connect(m_ui->c1109, &QRadioButton::clicked, this, [this] {
        if (m_nLogicalOperator != 0)
            m_nLogicalOperator = 0, SetModified(true);
        UpdateButtons();
    });
    connect(m_ui->c1110, &QRadioButton::clicked, this, [this] {
        if (m_nLogicalOperator != 1)
            m_nLogicalOperator = 1, SetModified(true);
        UpdateButtons();
    });
    connect(m_ui->c1034, &QPushButton::clicked, this, [this] {
        // Off while Apply runs; UpdateButtons turns it on again if edits are still pending.
        m_ui->c1034->setEnabled(false);
        Apply();
        UpdateButtons();
    });
    connect(m_ui->c1035, &QPushButton::clicked, this, &CV31_FormView::OnRevert);
    connect(m_ui->c1036, &QPushButton::clicked, this, &CV31_FormView::OnTest);
    // The list is loaded before the grid is built from it, and the modified flag is cleared last
    // so that the view opens unmodified.
    Load();
    Show();
    BuildGrid();
    SetModified(false);
    UpdateButtons();
}

CV31_FormView::~CV31_FormView() = default;

CM02_RecordSelection* CV31_FormView::Selection() const
{
    CKSX* doc = Document();
    return doc != nullptr ? doc->m_pRecordSelection.get() : nullptr;
}

void CV31_FormView::Load()
{
    // Everything is reset first, so without a selection the view shows an empty list and operator
    // 0.
    m_pList->Clear();
    m_aTestRecords.clear();
    m_nLogicalOperator = 0;
    const CM02_RecordSelection* selection = Selection();
    if (selection == nullptr)
        return;
    m_nLogicalOperator = selection->GetLogicalOperator();
    for (int k = 0; k < selection->GetFieldCount(); ++k)
        m_pList->Append(*selection->GetField(k));
}

// An operator other than 1 is shown as c1109.
void CV31_FormView::Show() { (m_nLogicalOperator == 1 ? m_ui->c1110 : m_ui->c1109)->setChecked(true); }

void CV31_FormView::BuildGrid()
{
    m_pList->BuildGrid([this](CGridCtrl& grid) { return RestoreGridWidths(grid); });
}

void CV31_FormView::SaveColumnWidths() { SaveGridWidths(*m_ui->c1315, 5); }

void CV31_FormView::UpdateButtons()
{
    m_pList->UpdateButtons();
    m_ui->c1034->setEnabled(IsModified());
    m_ui->c1035->setEnabled(IsModified());
    emit CommandsChanged(); // the frame's copy, paste and delete follow the selection
}

// The reserved name of the record number comes first, followed by the input columns whose m_nKSX
// is above 0, in the order of the format.
QStringList CV31_FormView::KnownColumns() const
{
    // Rows are extracted before any column is processed: processed columns are not offered.
    QStringList names{Ini()->GetText(CZWTINI::kSysFldReservedNameDbRecNo)};
    for (const auto& order : Document()->m_pFileProcess->m_pFldFormat->m_aOrder)
        if (order->m_nKSX > 0)
            names.append(order->GetName());
    return names;
}

int CV31_FormView::CheckBeforeApply() { return m_pList->CheckColumns(); }

void CV31_FormView::ApplyToModel()
{
    CM02_RecordSelection* selection = Selection();
    if (selection == nullptr)
        return;
    CM02_RecordSelection::ViewValues values;
    values.m_nLogicalOperator = m_nLogicalOperator;
    // The document gets copies, so later edits in the list stay out of it until the next apply.
    values.m_aFields = m_pList->Copies(selection);
    selection->SetFromView(values);
}

void CV31_FormView::OnRevert()
{
    m_ui->c1035->setEnabled(false);
    if (AskRevert(188, 187)) {
        // Saved before BuildGrid, which restores the saved widths; otherwise widths the user has
        // just dragged would be lost.
        SaveColumnWidths();
        Load();
        Show();
        BuildGrid();
        SetModified(false);
    }
    UpdateButtons();
}

void CV31_FormView::OnTest()
{
    m_ui->c1036->setEnabled(false);
    ApplyIfModified(true);
    if (!IsModified()) // the test runs only on settings that are in the document
        ExecUnitTest();
    m_ui->c1036->setEnabled(true);
}

int CV31_FormView::ExecUnitTest()
{
    CRecordTestSteps::LogStart(kTestName);
    CZWTApp* app = CZWTApp::Instance();
    // The maximum of 4 matches the four StepProgress calls on the full path through RunUnitTest;
    // keep the two in step.
    app->ShowProgress(kTestName, QStringLiteral("行抽出テストを実行しています..."), 0, 4, 1);
    bool cancelled = false;
    const int result = RunUnitTest(cancelled);
    // CloseProgress stands on the left of the || so that the window closes even when cancelled is
    // already true.
    cancelled = app->CloseProgress() || cancelled;
    CRecordTestSteps::LogEnd(kTestName, result, cancelled);
    // A cancel outranks a failure: with result 1 and cancelled set, the caller gets 0.
    return cancelled ? 0 : result;
}

int CV31_FormView::RunUnitTest(bool& cancelled)
{
    ZWT_TRACE("CV31_FormView::ExecUnitTest");
    CZWTApp* app = CZWTApp::Instance();
    const CZWTINI& ini = *Ini();
    const QString logPath = CShowFilesLauncher::MonthLogPath(ini);
    CM0101_OrgDB& orgDB = *Document()->m_pFileProcess->m_pOrgDB;
    const CRunFileCheck files(*app, CRunFileCheck::Run::kExtractionTest);
    CRunLocks locks; // held until the test ends, however it ends
    // The chain stops at the first failure. The outputs are checked and the locks taken before the
    // input is read again, and the column names are checked after the reload.
    if (files.CheckOutputs() != 0 || locks.Lock(files) != 0 || orgDB.ReloadOrgDB() != 0
        || CE60_CheckFieldNames(*Document(), ini).ExecProc(CE60_CheckFieldNames::kRecordSelection) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // The reload may replace the records, so they are gathered after it.
    if (app->StepProgress() || CRecordTestSteps::GatherRecords(orgDB, m_aTestRecords) || app->StepProgress()) {
        // A true result from GatherRecords counts as a cancel, like one from StepProgress. The
        // return value is 0 as on success, so the flag is what tells the caller the difference.
        cancelled = true;
        return 0;
    }
    CE62_SelectRecord selection(m_aTestRecords);
    if (selection.ExecProc() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (app->StepProgress()) {
        cancelled = true;
        return 0;
    }
    app->SetProgress(QStringLiteral("中間ファイルを出力しています..."), 0, 1, 1);
    const QString testFile = ini.GetText(CZWTINI::kExeShowFilesExtractedRecFname1);
    CE62_CreateSelectRecordFile file(&selection);
    if (file.ExecUnitTest(testFile) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // A cancel pressed until the window closes still keeps the script from starting.
    if (app->StepSubProgress() || app->StepProgress() || app->CloseProgress()) {
        cancelled = true;
        return 0;
    }
    // By now the window is closed and the test file is written; a script that does not start still
    // makes the test fail.
    if (CShowFilesLauncher::Start(ini, ini.GetText(CZWTINI::kExeShowFilesExtractedRecOption), {testFile, logPath}) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

bool CV31_FormView::HandlesCommand(int id) const { return id == kCopy || id == kPaste || id == kDelete; }

bool CV31_FormView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    // Paste needs no selection, while copy and delete act on a selected condition.
    return id == kPaste || m_pList->HasSelectedCondition();
}

void CV31_FormView::OnCommand(int id)
{
    if (id == kCopy)
        m_pList->Copy();
    else if (id == kPaste)
        m_pList->Paste();
    else if (id == kDelete)
        m_pList->ClickDelete();
}
