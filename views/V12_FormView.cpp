/*
 * Lets the user pick a sample document and one of its sections, then runs the conversion of that
 * section into style statements. The constructor copies path, section and section names from the
 * model into m_doc; the controls edit that copy, and ApplyToModel writes it back. DoAction works
 * from the model and not from m_doc, so the copy has to be committed before a run. After a
 * successful run the pick made in the report goes to GoToPick, which moves the tree.
 */
#include "views/V12_FormView.h"

#include "ui_V12_FormView.h"

#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "dialogs/D121_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/M05_ProcedureFlow.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E12_AutoCreateKSX.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

CV12_FormView::CV12_FormView(const SFormViewContext& context, QWidget* parent)
    : CRunFormViewBase(EFormView::V12, context, parent), m_ui(std::make_unique<Ui::V12_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    LoadFromModel();

    connect(m_ui->c1103, &QPushButton::clicked, this, [this] {
        BrowseTemplate(m_ui->c1103, 5, *m_ui->c1102, *m_ui->c1104, m_doc.fname, m_doc.section, m_doc.sections,
                       QStringLiteral("サンプル文書 (*.ptk)|*.ptk||"));
    });
    // activated fires for a choice by the user only, so filling the list from code does not mark
    // the view as modified.
    connect(m_ui->c1104, &QComboBox::activated, this, [this] {
        m_doc.section = m_ui->c1104->currentText();
        SetModified(true);
    });
    connect(m_ui->c1105, &QPushButton::clicked, this, [this] { OnRun(m_ui->c1105); });

    m_ui->c1102->SetPathName(m_doc.fname);
    FillSectionList(*m_ui->c1104, m_doc.sections, m_doc.section);
    UpdateButtons();
    SetModified(false);
}

CV12_FormView::~CV12_FormView() = default;

CM01_FileProcess* CV12_FormView::FileProcess() const
{
    CKSX* doc = Document();
    return doc != nullptr ? doc->m_pFileProcess.get() : nullptr;
}

void CV12_FormView::LoadFromModel()
{
    // Without a process m_doc keeps its empty strings, and UpdateButtons leaves the execute button
    // disabled.
    if (const CM01_FileProcess* process = FileProcess()) {
        const CM0104_KSXAutoDoc& autoDoc = *process->m_pKSXAutoDoc;
        m_doc = {autoDoc.GetFName(), autoDoc.GetSection(), autoDoc.GetSectionNames()};
    }
}

void CV12_FormView::UpdateButtons()
{
    const CM01_FileProcess* process = FileProcess();
    const bool samples = process != nullptr && process->m_pSampleDB->HasRecords();
    m_ui->c1105->setEnabled(HasInputFiles() && samples && !m_doc.fname.isEmpty() && !m_doc.section.isEmpty());
}

void CV12_FormView::ApplyToModel()
{
    if (CM01_FileProcess* process = FileProcess())
        process->m_pKSXAutoDoc->SetFromView(m_doc);
}

void CV12_FormView::DoAction()
{
    ZWT_LOG(1, QStringLiteral("★★★ スタイル文自動生成開始 ★★★"));
    CM01_FileProcess* process = FileProcess();
    CE01_CheckExportFile check;
    const CRunFileCheck files(*CZWTApp::Instance(), CRunFileCheck::Run::kAutoStatements);
    CRunLocks locks; // held until the run ends, however it ends
    int refreshed = 0;
    // The order matters: the null test guards the later calls through process, the outputs are
    // checked before the locks are taken, and the sections are refreshed last. The first failure
    // skips the rest, so refreshed stays 0 unless RefreshSections itself stopped the run.
    if (process == nullptr || files.CheckOutputs() != 0 || locks.Lock(files) != 0 || check.CheckAutoCreateKSX() != 0
        || process->m_pOrgDB->ReloadOrgDB() != 0 || (refreshed = process->m_pKSXAutoDoc->RefreshSections()) != 0) {
        if (refreshed == kSectionsCancelled) {
            LogCancel(QStringLiteral("スタイル文自動生成")); // a cancel at the layout application's question: no end line
            return;
        }
        ZWT_LOG(1, QStringLiteral("CV12_FormView::DoAction() [ERROR]"));
        ZWT_LOG(1, QStringLiteral("★★★ スタイル文自動生成異常終了 ★★★"));
        return;
    }
    // m_doc still holds the names from before the refresh, so they are copied again before the
    // combo box is refilled.
    m_doc.sections = process->m_pKSXAutoDoc->GetSectionNames();
    FillSectionList(*m_ui->c1104, m_doc.sections, m_doc.section);

    CE12_AutoCreateKSX run(Document());
    if (run.ExecProc() != 0) {
        ZWT_LOG(1, QStringLiteral("★★★ スタイル文自動生成異常終了 ★★★"));
        return;
    }
    locks.Unlock(); // the report only reads
    CD121_Dialog report(this, run);
    CDialogRunner::Exec(report);
    GoToPick(report.Result());
    ZWT_LOG(1, QStringLiteral("★★★ スタイル文自動生成正常終了 ★★★"));
}

void CV12_FormView::GoToPick(int pick)
{
    CMainFrame* frame = Frame();
    CTreeProcessView* tree = frame != nullptr ? frame->GetTreeView() : nullptr;
    CKSX* doc = Document();
    if (tree == nullptr || doc == nullptr)
        return;
    // Queued: selecting another node replaces this view, which must outlive this handler.
    if (pick == CD121_Dialog::kShowStatements) {
        const auto& top = doc->m_pProcedureFlow->GetChildren();
        // With no statements, or a first entry that is not a style statement, the tree stays where
        // it is.
        if (top.empty() || top.front()->AsStyleBun() == nullptr)
            return;
        tree->SelectNodeQueued(top.front()->GetItemId());
        tree->setFocus();
    } else if (pick == CD121_Dialog::kTestRun) {
        tree->SelectFixedQueued(CTreeProcessView::kTestRun);
        tree->setFocus();
    }
}
