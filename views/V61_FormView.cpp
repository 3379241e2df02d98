/*
 * Holds the settings of a test run, keeps its run button in step with them and carries the run
 * out. LoadSettings copies the execution settings into members, the controls edit those members,
 * and ApplyToModel writes them back. UpdateControlStates has to follow each change that affects
 * what is enabled. DoAction takes the record text, the template and the step count from the model,
 * so edits must have been applied before it starts.
 */
#include "views/V61_FormView.h"

#include "ui_V61_FormView.h"

#include "core/MessageAlert.h"
#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M08_Execution.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E11_UseRecord.h"

namespace {

// Each filter is a row of description and pattern pairs split by single bars and closed by a
// double bar.
const QString kTextFilter = QStringLiteral("タグ付きテキスト (*.txt)|*.txt|その他 (*.*)|*.*||");
const QString kDocFilter = QStringLiteral("PT-K7 文書ファイル (*.ptk)|*.ptk||");

} // namespace

CV61_FormView::CV61_FormView(const SFormViewContext& context, QWidget* parent)
    : CRunFormViewBase(EFormView::V61, context, parent), m_ui(std::make_unique<Ui::V61_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    LoadSettings();

    // clicked fires for the user's action and not for setChecked, so SetControls can set the boxes
    // without marking the view modified. Each handler hands over the member it stands for, and
    // OnSampleFlag writes through that reference.
    connect(m_ui->c1171, &QCheckBox::clicked, this, [this](bool on) { OnSampleFlag(m_nAve, on); });
    connect(m_ui->c1016, &QCheckBox::clicked, this, [this](bool on) { OnSampleFlag(m_nMax, on); });
    connect(m_ui->c1017, &QCheckBox::clicked, this, [this](bool on) { OnSampleFlag(m_nMin, on); });
    connect(m_ui->c1174, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_strRecords = text;
        SetModified(true);
        UpdateControlStates();
    });
    // The last argument is true for the document output flag, which UpdateControlStates reads, and
    // false for the two open flags, which it does not.
    connect(m_ui->c1329, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nTextOpen, on, false); });
    connect(m_ui->c1330, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nDocOpen, on, false); });
    connect(m_ui->c1320, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nDocOutput, on, true); });
    // activated reports a choice made by the user, so refilling the list from code does not count
    // as an edit.
    connect(m_ui->c1177, &QComboBox::activated, this, [this] {
        m_template.section = m_ui->c1177->currentText();
        SetModified(true);
        UpdateControlStates();
    });
    // The path box is refreshed after Browse reports success. The text file also passes its
    // encoding to be updated; the document file has none.
    connect(m_ui->c1195, &QPushButton::clicked, this, [this] {
        if (Browse(m_ui->c1195, 7, false, QStringLiteral("txt"), kTextFilter, m_strTextFName, &m_nTextEncoding))
            m_ui->c1194->SetPathName(m_strTextFName);
    });
    connect(m_ui->c1322, &QPushButton::clicked, this, [this] {
        if (Browse(m_ui->c1322, 8, false, QStringLiteral("ptk"), kDocFilter, m_strDocFName))
            m_ui->c1321->SetPathName(m_strDocFName);
    });
    connect(m_ui->c1284, &QPushButton::clicked, this, [this] {
        BrowseTemplate(m_ui->c1284, 6, *m_ui->c1176, *m_ui->c1177, m_template.fname, m_template.section,
                       m_template.sections);
    });
    connect(m_ui->c1068, &QPushButton::clicked, this, [this] { OnRun(m_ui->c1068); });

    // Filling the controls comes last, after LoadSettings has set the members, and the view then
    // starts out unmodified.
    SetControls();
    SetModified(false);
}

CV61_FormView::~CV61_FormView() = default;

// Null without a document or without execution settings; LoadSettings and ApplyToModel then do
// nothing, and DoAction stops with an error line.
CM08_Execution* CV61_FormView::Execution() const
{
    CKSX* doc = Document();
    return doc != nullptr ? doc->m_pExecution.get() : nullptr;
}

void CV61_FormView::LoadSettings()
{
    const CM08_Execution* execution = Execution();
    if (execution == nullptr)
        return;
    m_nSampleInput = execution->m_pSampleDB->m_nInput;
    // No control changes this number. It is loaded so that ApplyToModel can write back the value
    // it found.
    m_nOrgDBNum = execution->m_pOrgDB->m_nNum;
    const CM0803_SampleRecord& records = *execution->m_pSampleRecord;
    m_nAve = records.GetAve();
    m_nMin = records.GetMin();
    m_nMax = records.GetMax();
    m_strRecords = records.GetNum();
    const CM0805_TestOutputText& text = *execution->m_pTestOutputText;
    m_strTextFName = text.m_strFName;
    m_nTextEncoding = text.m_nEncoding;
    m_nTextOpen = text.m_nOpen;
    const CM0806_TestOutputDoc& doc = *execution->m_pTestOutputDoc;
    m_nDocOutput = doc.m_nOutput;
    m_strDocFName = doc.m_strFName;
    m_nDocOpen = doc.m_nOpen;
    const CM0804_TestTemplateDoc& templ = *execution->m_pTestTemplateDoc;
    m_template = {templ.GetFName(), templ.GetSection(), templ.GetSectionNames()};
}

// A flag shows as ticked when it is exactly 1; any other stored value shows unticked. The section
// list is filled before UpdateControlStates, which looks at its entry count.
void CV61_FormView::SetControls()
{
    m_ui->c1171->setChecked(m_nAve == 1);
    m_ui->c1016->setChecked(m_nMax == 1);
    m_ui->c1017->setChecked(m_nMin == 1);
    m_ui->c1174->setText(m_strRecords);
    m_ui->c1329->setChecked(m_nTextOpen == 1);
    m_ui->c1320->setChecked(m_nDocOutput == 1);
    m_ui->c1330->setChecked(m_nDocOpen == 1);
    m_ui->c1194->SetPathName(m_strTextFName);
    m_ui->c1321->SetPathName(m_strDocFName);
    m_ui->c1176->SetPathName(m_template.fname);
    FillSectionList(*m_ui->c1177, m_template.sections, m_template.section);
    UpdateControlStates();
}

// `flag` refers to one of the three members, so it must be stored before they are combined. With
// m_nAve as the only flag set, unticking it makes all three 0 and m_nSampleInput becomes 0; with
// m_nMax also set it stays 1.
void CV61_FormView::OnSampleFlag(short& flag, bool checked)
{
    flag = checked ? 1 : 0;
    m_nSampleInput = (m_nAve == 1 || m_nMax == 1 || m_nMin == 1) ? 1 : 0;
    SetModified(true);
    UpdateControlStates();
}

void CV61_FormView::UpdateControlStates()
{
    const bool doc = m_nDocOutput == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->c1165, m_ui->c1321, m_ui->c1322, m_ui->c1330,
                                                      m_ui->c1166, m_ui->c1327, m_ui->c1176, m_ui->c1284,
                                                      m_ui->c1168})
        w->setEnabled(doc);
    // An empty section list stays disabled even when document output is on, as it offers nothing
    // to choose.
    m_ui->c1177->setEnabled(doc && m_ui->c1177->count() > 0);
    const CKSX* document = Document();
    const CM0103_SampleDB* sampleDB =
        document != nullptr && document->m_pFileProcess ? document->m_pFileProcess->m_pSampleDB.get() : nullptr;
    // Sample records asked for where サンプル作成 never ran: 実行 stays pressable and says so.
    const bool samples = sampleDB != nullptr && m_nSampleInput == 1 && (sampleDB->HasRecords() || sampleDB->IsAbsent());
    // There are two ways to a run: sample records, or input files together with a record text.
    // Sample records alone are enough, even with an empty record text.
    bool runnable = samples || (HasInputFiles() && !m_strRecords.isEmpty());
    // Missing outputs block either way. The text file name is always needed; the document name,
    // template and section count while document output is on. An empty section therefore disables
    // the button with that flag at 1 and is ignored at 0.
    if (m_strTextFName.isEmpty()
        || (doc && (m_strDocFName.isEmpty() || m_template.fname.isEmpty() || m_template.section.isEmpty())))
        runnable = false;
    m_ui->c1068->setEnabled(runnable);
}

// The counterpart of LoadSettings. SetFromView takes the sample flags in the order average,
// minimum, maximum, which is not the order of the check boxes' connections.
void CV61_FormView::ApplyToModel()
{
    CM08_Execution* execution = Execution();
    if (execution == nullptr)
        return;
    execution->m_pSampleDB->SetFromView(m_nSampleInput);
    execution->m_pOrgDB->SetFromView(m_nOrgDBNum);
    execution->m_pSampleRecord->SetFromView(m_nAve, m_nMin, m_nMax, m_strRecords);
    execution->m_pTestOutputText->SetFromView(m_strTextFName, m_nTextEncoding, m_nTextOpen);
    execution->m_pTestOutputDoc->SetFromView(m_nDocOutput, m_strDocFName, m_nDocOpen);
    execution->m_pTestTemplateDoc->SetFromView(m_template);
}

// Runs the checks from the cheapest refusal to the actual run, and returns at the first one that
// fails. The progress window opens after all of them, so no early return has to close it.
void CV61_FormView::DoAction()
{
    ZWT_LOG(1, QStringLiteral("★★★ テスト実行開始 ★★★"));
    CM08_Execution* execution = Execution();
    CZWTApp* app = CZWTApp::Instance();
    // Sample records asked for where サンプル作成 never made them: said before anything is asked or written.
    const CKSX* document = Document();
    if (execution != nullptr && m_nSampleInput == 1 && document != nullptr && document->m_pFileProcess
        && document->m_pFileProcess->m_pSampleDB && document->m_pFileProcess->m_pSampleDB->IsAbsent()) {
        CMessageAlert(DialogParent(), 1111, 279, MessageType::kError);
        ZWT_LOG(1, QStringLiteral("★★★ テスト実行異常終了 ★★★"));
        return;
    }
    CE01_CheckExportFile check;
    const CRunFileCheck files(*app, CRunFileCheck::Run::kTest);
    CRunLocks locks; // held until the run ends, however it ends
    // The order matters: the tests stop at the first failure, so nothing is locked when the output
    // check fails, and CheckTestExecution runs with the locks held. A null execution is caught
    // before anything uses it.
    if (execution == nullptr || files.CheckOutputs() != 0 || locks.Lock(files) != 0 || check.CheckTestExecution() != 0) {
        ZWT_LOG(1, QStringLiteral("CV61_FormView::DoAction() [ERROR]"));
        return;
    }
    if (m_nDocOutput == 1) {
        CM0804_TestTemplateDoc& templ = *execution->m_pTestTemplateDoc;
        if (const int refreshed = templ.RefreshSections(); refreshed != 0) {
            // A cancel at the layout application's question ends the run as a cancel does: no end line.
            if (refreshed == kSectionsCancelled)
                LogCancel(QStringLiteral("テスト実行"));
            else
                ZWT_LOG(1, QStringLiteral("CV61_FormView::DoAction() [ERROR]"));
            return;
        }
        // The refreshed names replace the view's copy and refill the list, with the chosen section
        // passed along, so that the screen agrees with the model.
        m_template.sections = templ.GetSectionNames();
        FillSectionList(*m_ui->c1177, m_template.sections, m_template.section);
    }
    // Only the text's form is checked here: the numbers are checked against the input files as
    // the run reads them, so an input that cannot be read is named with its own reason.
    CE11_UseRecord useRecord(execution->m_pSampleRecord->GetNum(), 0);
    // A record text of the wrong form ends the run here, with a message, before the progress
    // window opens.
    if (useRecord.CheckText() != 0) {
        CMessageAlert(DialogParent(), 219, 218, MessageType::kError);
        ZWT_LOG(1, QStringLiteral("★★★ テスト実行異常終了 ★★★"));
        return;
    }
    app->ShowProgress(QStringLiteral("テスト実行"), QStringLiteral("テスト処理を実行しています..."), 0,
                      CE60_Execution::GetProgressStepCount(1, *execution), 1);
    // `useRecord` is handed over by address; it is declared before `run` and so outlives it. The
    // mode 1 must match the one given to GetProgressStepCount above, or the steps counted would
    // belong to another kind of run.
    CE60_Execution run(1, &useRecord);
    // CloseProgress stands first in the test below so that the window is closed whatever the
    // result was; with the operands swapped, a result of kCancelled would leave it open.
    const int result = run.ExecProc();
    // A cancel, in the progress window or at the layout application's question: no end line.
    if (app->CloseProgress() || result == CE60_Execution::kCancelled) {
        LogCancel(QStringLiteral("テスト実行"));
        return;
    }
    ZWT_LOG(1, result == 0 ? QStringLiteral("★★★ テスト実行正常終了 ★★★") : QStringLiteral("★★★ テスト実行異常終了 ★★★"));
}

bool CV61_FormView::HandlesCommand(int id) const { return IsEditCommand(id); }

// Edit commands go to the record text, the one box OnCommand serves, so they are enabled while it
// has the focus.
bool CV61_FormView::IsCommandEnabled(int /*id*/, bool& /*checked*/) const { return m_ui->c1174->hasFocus(); }

void CV61_FormView::OnCommand(int id) { EditCommand(*m_ui->c1174, id); }
