/*
 * Edits the comment of one branch node. Typing only marks the view as modified; the node is
 * written when Apply runs, from the button or from ApplyIfModified, and a confirmed revert fills
 * the field from the node again. The node is looked up by id at each use instead of being kept as
 * a pointer.
 */
#include "views/V51_FormView.h"

#include "ui_V51_FormView.h"

#include "dialogs/ConfirmationDlg.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M0502_Branch.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M09_Initial.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QKeyEvent>

namespace {
constexpr int kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836;
const QString kHelp = QStringLiteral(
    "類似した「条件やスタイル」が連続する時、そのいずれかを処理させる場合に使用します。\n"
    "例えば、同窓会名簿で担任の先生のスタイル／旧姓のある人のスタイル／その他の人のスタイルに振り分ける場合、使用します。\n");
} // namespace

CV51_FormView::CV51_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V51, context, parent), m_ui(std::make_unique<Ui::V51_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    // textEdited fires for typing but not for setText, so Fill does not mark the view as modified.
    connect(m_ui->c1012, &QLineEdit::textEdited, this, [this] {
        SetModified(true);
        UpdateButtons();
    });
    connect(m_ui->c1339, &QPushButton::clicked, this, [this] {
        Apply();
        UpdateButtons();
    });
    connect(m_ui->c1340, &QPushButton::clicked, this, [this] {
        if (AskRevert(300, 299))
            Fill();
        UpdateButtons();
    });
    Fill();
}

CV51_FormView::~CV51_FormView() = default;

// Null when there is no document, the id is no longer in the flow or the item is not a branch;
// callers must test for it.
CM0502_Branch* CV51_FormView::Node() const
{
    CKSX* doc = Document();
    CM0500_StyleItem* item = doc != nullptr ? doc->m_pProcedureFlow->FindItem(NodeId()) : nullptr;
    return item != nullptr ? item->AsBranch() : nullptr;
}

void CV51_FormView::Fill()
{
    const CM0502_Branch* node = Node();
    m_ui->c1012->setText(node != nullptr ? node->m_strComment : QString());
    m_ui->c1286->setPlainText(kHelp);
    SetModified(false);
    UpdateButtons();
}

void CV51_FormView::UpdateButtons()
{
    m_ui->c1339->setEnabled(IsModified());
    m_ui->c1340->setEnabled(IsModified());
}

void CV51_FormView::ApplyToModel()
{
    CM0502_Branch* node = Node();
    if (node == nullptr)
        return;
    node->SetFromView(m_ui->c1012->text());
    if (Document()->m_pUndoProcedureFlow)
        Document()->m_pUndoProcedureFlow->Clear(); // an undo must never throw the applied comment away
    if (CMainFrame* frame = Frame())
        frame->GetTreeView()->RelabelNode(NodeId());
}

// Returns 1 only on Cancel. Without `ask`, or with the confirmation setting other than 1, the
// comment is applied without a question.
int CV51_FormView::ApplyIfModified(bool ask)
{
    if (!IsModified())
        return 0;
    CKSX* doc = Document();
    CM0916_ShowDialog* showDialog = doc != nullptr ? &doc->m_pInitial->m_ShowDialog : nullptr;
    if (ask && showDialog != nullptr && showDialog->GetConfirmation() == 1) {
        CConfirmationDlg dlg(DialogParent(), showDialog);
        const int answer = CDialogRunner::Exec(dlg);
        if (answer == CConfirmationDlg::kCancel)
            return 1;
        if (answer != CConfirmationDlg::kYes)
            return 0;
    }
    Apply();
    return 0;
}

bool CV51_FormView::HandlesCommand(int id) const { return id == kCut || id == kCopy || id == kPaste || id == kDelete; }

bool CV51_FormView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    // Copying changes nothing, so the explanation text allows it too; the other commands need the
    // comment field.
    if (id == kCopy)
        return m_ui->c1012->hasFocus() || m_ui->c1286->hasFocus();
    return m_ui->c1012->hasFocus();
}

void CV51_FormView::OnCommand(int id)
{
    // Must come before the focus test below, which would turn away a copy from the explanation.
    if (id == kCopy && m_ui->c1286->hasFocus())
        return m_ui->c1286->copy();
    if (!m_ui->c1012->hasFocus())
        return;
    switch (id) {
    case kCut:
        m_ui->c1012->cut();
        break;
    case kCopy:
        m_ui->c1012->copy();
        break;
    case kPaste:
        m_ui->c1012->paste();
        break;
    case kDelete:
        m_ui->c1012->del();
        break;
    default:
        return;
    }
    // The flag is set by hand here, since these changes come from a command and not from typing.
    if (id != kCopy) {
        SetModified(true);
        UpdateButtons();
    }
}
