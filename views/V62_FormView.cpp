/*
 * Holds the settings of a batch run, which can write a table, a tagged text and a document, and
 * carries the run out. LoadSettings copies the settings into members, the controls edit them, and
 * ApplyToModel writes them back; the table's column list is the exception, staying in the model
 * where the column dialog works on it. UpdateControlStates derives what is enabled from the
 * members. DoAction checks, locks, runs and then reports, and needs the edits to be in the model
 * beforehand.
 */
#include "views/V62_FormView.h"

#include "ui_V62_FormView.h"

#include "core/MessageAlert.h"
#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "dialogs/D621_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FieldModDlg.h"
#include "engine/E60_Execution.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "engine/E65_StyleProc.h"
#include "model/KSX.h"
#include "model/M08_Execution.h"
#include "prepare/E01_CheckExportFile.h"

namespace {

// One launcher shared by all views of this class, created at the first call. It is empty until
// SetCompletionLauncher stores one, and DoAction tests for that.
CV62_FormView::CompletionLauncher& Launcher()
{
    static CV62_FormView::CompletionLauncher launcher;
    return launcher;
}

const QString kTableFilter = QStringLiteral("表形式テキスト (*.txt)|*.txt|その他 (*.*)|*.*||");
const QString kTextFilter = QStringLiteral("タグ付きテキスト (*.txt)|*.txt|その他 (*.*)|*.*||");
const QString kDocFilter = QStringLiteral("PT-K7 文書ファイル (*.ptk)|*.ptk||");

} // namespace

CV62_FormView::CV62_FormView(const SFormViewContext& context, QWidget* parent)
    : CRunFormViewBase(EFormView::V62, context, parent), m_ui(std::make_unique<Ui::V62_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    LoadSettings();
    // What the rebuild adds that a run writes (a new processed column's entry in a table written by
    // its list) is the style sheet's from now on: the close asks, a save keeps it, and the
    // automatic run of the saved file writes the same. A rebuild that changes no run (a new order,
    // a table that is off or written without its list) leaves the file unmodified.
    if (CM08_Execution* execution = Execution()) {
        // This is the document's flag, not the view's, which is cleared at the end of the
        // constructor. Document() needs no test here, as Execution() gives null without one.
        if (execution->m_pOutputTable->UpdateFieldList())
            Document()->m_bModified = true;
    }

    // The flags passed with true are the ones UpdateControlStates reads: the three outputs and the
    // column list choice. The open flags below change no control's state and pass false.
    connect(m_ui->c1193, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_table.output, on, true); });
    connect(m_ui->c1010, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_table.fieldMod, on, true); });
    connect(m_ui->c1201, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nTextOutput, on, true); });
    connect(m_ui->c1190, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nDocOutput, on, true); });
    connect(m_ui->c1011, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_table.open, on, false); });
    connect(m_ui->c1009, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nTextOpen, on, false); });
    connect(m_ui->c1338, &QCheckBox::clicked, this, [this](bool on) { StoreFlag(m_nDocOpen, on, false); });
    connect(m_ui->c1022, &QRadioButton::clicked, this, [this] { OnSeparator(1); });
    connect(m_ui->c1023, &QRadioButton::clicked, this, [this] { OnSeparator(0); });
    // activated reports the user's choice, so FillSectionList can refill the list without marking
    // the view modified.
    connect(m_ui->c1195, &QComboBox::activated, this, [this] {
        m_template.section = m_ui->c1195->currentText();
        SetModified(true);
        UpdateControlStates();
    });
    // Browse writes the chosen name into the member, and into the encoding where one is passed.
    // The path box follows after success, so a cancelled dialog leaves it as it was.
    connect(m_ui->c1199, &QPushButton::clicked, this, [this] {
        if (Browse(m_ui->c1199, 22, false, QStringLiteral("txt"), kTableFilter, m_table.fname, &m_table.encoding))
            m_ui->c1198->SetPathName(m_table.fname);
    });
    connect(m_ui->c1188, &QPushButton::clicked, this, [this] {
        if (Browse(m_ui->c1188, 7, false, QStringLiteral("txt"), kTextFilter, m_strTextFName, &m_nTextEncoding))
            m_ui->c1187->SetPathName(m_strTextFName);
    });
    connect(m_ui->c1192, &QPushButton::clicked, this, [this] {
        if (Browse(m_ui->c1192, 8, false, QStringLiteral("ptk"), kDocFilter, m_strDocFName))
            m_ui->c1191->SetPathName(m_strDocFName);
    });
    connect(m_ui->c1283, &QPushButton::clicked, this, [this] {
        BrowseTemplate(m_ui->c1283, 6, *m_ui->c1194, *m_ui->c1195, m_template.fname, m_template.section,
                       m_template.sections);
    });
    connect(m_ui->c1200, &QPushButton::clicked, this, &CV62_FormView::OnColumnDialog);
    connect(m_ui->c1196, &QPushButton::clicked, this, [this] { OnRun(m_ui->c1196); });

    SetControls();
    SetModified(false);
}

CV62_FormView::~CV62_FormView() = default;

// Replaces the launcher for all views at once. Storing an empty one brings back the built-in
// report dialog in DoAction.
void CV62_FormView::SetCompletionLauncher(CompletionLauncher launcher) { Launcher() = std::move(launcher); }

CM08_Execution* CV62_FormView::Execution() const
{
    CKSX* doc = Document();
    return doc != nullptr ? doc->m_pExecution.get() : nullptr;
}

// Without execution settings the members keep their initial values.
void CV62_FormView::LoadSettings()
{
    const CM08_Execution* execution = Execution();
    if (execution == nullptr)
        return;
    const CM0808_OutputTable& table = *execution->m_pOutputTable;
    // The values go in by position, so their order must follow the members of m_table. Several are
    // plain numbers, and swapping two of them would still compile.
    m_table = {table.m_nOutput, table.m_strFName, table.m_nEncoding, table.m_nFormat,
               table.m_strFormat, table.m_nFieldMod, table.m_nOpen};
    const CM0805_OutputText& text = *execution->m_pOutputText;
    m_nTextOutput = text.m_nOutput;
    m_strTextFName = text.m_strFName;
    m_nTextEncoding = text.m_nEncoding;
    m_nTextOpen = text.m_nOpen;
    const CM0806_OutputDoc& doc = *execution->m_pOutputDoc;
    m_nDocOutput = doc.m_nOutput;
    m_strDocFName = doc.m_strFName;
    m_nDocOpen = doc.m_nOpen;
    const CM0804_TemplateDoc& templ = *execution->m_pTemplateDoc;
    m_template = {templ.GetFName(), templ.GetSection(), templ.GetSectionNames()};
}

void CV62_FormView::SetControls()
{
    m_ui->c1193->setChecked(m_table.output == 1);
    m_ui->c1010->setChecked(m_table.fieldMod == 1);
    m_ui->c1011->setChecked(m_table.open == 1);
    m_ui->c1201->setChecked(m_nTextOutput == 1);
    m_ui->c1009->setChecked(m_nTextOpen == 1);
    m_ui->c1190->setChecked(m_nDocOutput == 1);
    m_ui->c1338->setChecked(m_nDocOpen == 1);
    m_ui->c1198->SetPathName(m_table.fname);
    m_ui->c1187->SetPathName(m_strTextFName);
    m_ui->c1191->SetPathName(m_strDocFName);
    m_ui->c1194->SetPathName(m_template.fname);
    // The radios are not exclusive: a stored flag other than 0 or 1 shows neither.
    m_ui->c1022->setChecked(m_table.format == 1);
    // Checked against 0 rather than as the opposite of the other button: a stored 2 leaves both
    // unchecked, and the value stays 2 until the user picks one.
    m_ui->c1023->setChecked(m_table.format == 0);
    // Must come before UpdateControlStates, which enables the section list by its entry count.
    FillSectionList(*m_ui->c1195, m_template.sections, m_template.section);
    UpdateControlStates();
}

// Keeps the number and its text in step: 1 goes with csv and 0 with tsv. Both buttons are set by
// hand because they do not exclude each other; a click on the checked one would otherwise switch
// it off. No control's state depends on the separator, so UpdateControlStates is not called.
void CV62_FormView::OnSeparator(short flag)
{
    m_table.format = flag;
    m_table.formatText = flag == 1 ? QStringLiteral("csv") : QStringLiteral("tsv");
    m_ui->c1022->setChecked(flag == 1);
    m_ui->c1023->setChecked(flag == 0);
    SetModified(true);
}

void CV62_FormView::UpdateControlStates()
{
    const bool table = m_table.output == 1, text = m_nTextOutput == 1, doc = m_nDocOutput == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->c1197, m_ui->c1198, m_ui->c1199, m_ui->c1022,
                                                      m_ui->c1023, m_ui->c1010, m_ui->c1011})
        w->setEnabled(table);
    // The column dialog needs both the table output and the column list choice, as the list has no
    // effect without either.
    m_ui->c1200->setEnabled(table && m_table.fieldMod == 1);
    // Called from here because the warning depends on the same two flags and must go away when one
    // of them is switched off.
    ShowMissingColumns();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->c1182, m_ui->c1187, m_ui->c1188, m_ui->c1009})
        w->setEnabled(text);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->c1183, m_ui->c1191, m_ui->c1192, m_ui->c1338,
                                                      m_ui->c1184, m_ui->c1185, m_ui->c1194, m_ui->c1283,
                                                      m_ui->c1337})
        w->setEnabled(doc);
    m_ui->c1195->setEnabled(doc && m_ui->c1195->count() > 0);
    // At least one output has to be on, and each one that is on needs its names. With table and
    // text on and the text name empty the button is disabled; switching the text off enables it,
    // given input files and a table name. The document needs its own name, a template and a
    // section.
    const bool runnable = HasInputFiles() && (table || text || doc) && !(table && m_table.fname.isEmpty())
        && !(text && m_strTextFName.isEmpty())
        && !(doc && (m_strDocFName.isEmpty() || m_template.fname.isEmpty() || m_template.section.isEmpty()));
    m_ui->c1196->setEnabled(runnable);
}

// Combines the view's flags, which may not be applied yet, with the column list held by the model.
// Columns with m_nOutput 0 are passed over, since they are not written and their absence does no
// harm.
QStringList CV62_FormView::MissingColumns() const
{
    const CM08_Execution* execution = Execution();
    QStringList names;
    if (execution == nullptr || m_table.output != 1 || m_table.fieldMod != 1)
        return names; // without the column list the table names no column
    const CM0808_OutputTable& table = *execution->m_pOutputTable;
    for (const auto& field : table.m_aField)
        if (field->m_nOutput != 0 && table.IsMissing(field->m_strName))
            names.append(field->m_strName);
    return names;
}

// Two missing columns A and B read 不明な列：A、B. With none missing the label is hidden, so its bare
// heading is not seen.
void CV62_FormView::ShowMissingColumns()
{
    const QStringList names = MissingColumns();
    m_ui->missingColumns->setText(QStringLiteral("不明な列：") + names.join(u'、'));
    m_ui->missingColumns->setVisible(!names.isEmpty());
}

// Writes the members back in the groups LoadSettings read them from. The column list is not among
// them; the column dialog has already worked on the model's own table.
void CV62_FormView::ApplyToModel()
{
    CM08_Execution* execution = Execution();
    if (execution == nullptr)
        return;
    execution->m_pOutputTable->SetFromView(m_table);
    execution->m_pOutputText->SetFromView(m_nTextOutput, m_strTextFName, m_nTextEncoding, m_nTextOpen);
    execution->m_pOutputDoc->SetFromView(m_nDocOutput, m_strDocFName, m_nDocOpen);
    execution->m_pTemplateDoc->SetFromView(m_template);
}

void CV62_FormView::OnColumnDialog()
{
    CM08_Execution* execution = Execution();
    if (execution == nullptr)
        return;
    m_ui->c1200->setEnabled(false);
    // The dialog gets the model's table itself, not a copy, while the button is disabled against a
    // second click.
    CFieldModDlg dlg(*execution->m_pOutputTable, this);
    const int result = CDialogRunner::Exec(dlg);
    // Can be enabled without a test: the button had to be enabled to be clicked, and the flags
    // behind it do not change in between.
    m_ui->c1200->setEnabled(true);
    // Acceptance marks the view modified. The warning below is refreshed after a cancel as well,
    // so it always reflects the table as the dialog left it.
    if (result == QDialog::Accepted)
        SetModified(true);
    ShowMissingColumns();
}

void CV62_FormView::DoAction()
{
    ZWT_LOG(1, QStringLiteral("★★★ 一括実行開始 ★★★"));
    CM08_Execution* execution = Execution();
    CZWTApp* app = CZWTApp::Instance();
    CE01_CheckExportFile check;
    const CRunFileCheck files(*app, CRunFileCheck::Run::kBatch);
    CRunLocks locks; // held until the run ends, however it ends
    // Tested from left to right up to the first failure: the locks are taken after the output
    // check has passed, and CheckExecution runs while they are held.
    if (execution == nullptr || files.CheckOutputs() != 0 || locks.Lock(files) != 0 || check.CheckExecution() != 0) {
        ZWT_LOG(1, QStringLiteral("CV62_FormView::DoAction() [ERROR]"));
        return;
    }
    // The template matters to the document alone, so its sections are not refreshed for a run
    // without one. Any result other than 0 ends the run before the progress window opens.
    if (m_nDocOutput == 1) {
        CM0804_TemplateDoc& templ = *execution->m_pTemplateDoc;
        if (const int refreshed = templ.RefreshSections(); refreshed != 0) {
            // A cancel at the layout application's question ends the run as a cancel does: no end line.
            if (refreshed == kSectionsCancelled)
                LogCancel(QStringLiteral("一括実行"));
            else
                ZWT_LOG(1, QStringLiteral("CV62_FormView::DoAction() [ERROR]"));
            return;
        }
        // Brings the view's copy and the list on screen up to the names just read, passing the
        // chosen section along.
        m_template.sections = templ.GetSectionNames();
        FillSectionList(*m_ui->c1195, m_template.sections, m_template.section);
    }
    app->ShowProgress(QStringLiteral("一括実行"), QStringLiteral("一括処理を実行しています..."), 0,
                      CE60_Execution::GetProgressStepCount(0, *execution), 1);
    // Mode 0 here and in GetProgressStepCount must agree. `run` stays alive to the end of the
    // method because the reports below read its results.
    CE60_Execution run(0);
    // The test below calls CloseProgress before it looks at the result, so the window is closed
    // after a success, a failure or a cancel alike.
    const int result = run.ExecProc();
    // A cancel, in the progress window or at the layout application's question: no end line and
    // no report follow.
    if (app->CloseProgress() || result == CE60_Execution::kCancelled) {
        LogCancel(QStringLiteral("一括実行"));
        return;
    }
    // A failed run ends here with its log line, so neither the character warning nor the check
    // report appears for it.
    if (result != 0) {
        ZWT_LOG(1, QStringLiteral("★★★ 一括実行異常終了 ★★★"));
        return;
    }
    ZWT_LOG(1, QStringLiteral("★★★ 一括実行正常終了 ★★★"));
    locks.Unlock(); // the run has ended; the report only reads
    // The style step may be absent, so the pointer is tested before its count. The warning appears
    // from one replaced character on and names the count, the output path and the current log.
    if (const CE65_StyleProc* style = run.m_pStyleProc; style != nullptr && style->m_nReplacedCharacters > 0)
        CMessageAlert(DialogParent(), 4521, 4520, MessageType::kWarning, QString::number(style->m_nReplacedCharacters),
                      style->GetOutputPath(), CTraceLog::CurrentFile());
    // The check report belongs to the text and the document; a run that writes the table alone
    // shows none. An installed launcher takes the place of the built-in dialog, so one of the two
    // is shown, never both.
    if ((m_nTextOutput == 1 || m_nDocOutput == 1) && run.m_pOutDataCheckFile != nullptr) {
        if (Launcher()) {
            Launcher()(this, *run.m_pOutDataCheckFile);
        } else {
            CD621_Dialog report(this, *run.m_pOutDataCheckFile, Ini(), Document());
            CDialogRunner::Exec(report);
        }
    }
}
