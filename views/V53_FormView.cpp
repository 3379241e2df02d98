/*
 * Edits one flow condition through private copies of its name, its logical operator and its
 * comparisons. Load copies the model into the members, then Show and BuildGrid put them on screen;
 * edits raise the modified flag, which UpdateButtons turns into the state of the apply and revert
 * buttons. Applying relies on CheckBeforeApply accepting the name into m_strAcceptedName before
 * ApplyToModel writes it to the nodes sharing the definition. The node is looked up by id at each
 * use, so no model pointer is held between calls.
 */
#include "views/V53_FormView.h"

#include "ui_V53_FormView.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "dialogs/ConfirmationDlg.h"
#include "dialogs/D531_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M070101_CopyGroup.h"
#include "model/M0701_If.h"
#include "model/M07_IfDefinitions.h"
#include "model/M09_Initial.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

namespace {

constexpr int kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836;

// Walks the subtree depth-first, a parent before its children, and appends to `out` without
// clearing it. `node` must not be null. CheckBeforeApply takes the first match from this order.
void CollectConditions(CM0500_StyleItem* node, std::vector<CM0503_If*>& out)
{
    if (CM0503_If* condition = node->AsIf())
        out.push_back(condition);
    for (CM0500_StyleItem* child : node->GetChildren())
        CollectConditions(child, out);
}

} // namespace

CV53_FormView::CV53_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V53, context, parent), m_ui(std::make_unique<Ui::V53_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    // The list is given widgets of the form, so setupUi has to come first. The dialog callback
    // fills `result` on acceptance alone; a cancel returns false and leaves it untouched. The
    // group callback looks the definition up again at each call and gives null once it is gone.
    m_pList = new ComparisonList(
        this, {m_ui->c1317, m_ui->c1062, m_ui->c1063, m_ui->c1064}, 164, 163,
        [this](const CM0200_FieldItem::Texts* current, CM0200_FieldItem::Texts& result) {
            CD531_Dialog dlg(this, current, *Document(), *Ini());
            if (CDialogRunner::Exec(dlg) != QDialog::Accepted)
                return false;
            result = dlg.Result();
            return true;
        },
        [this] { return KnownColumns(); },
        [this] { return Definition() != nullptr ? Definition()->GetGroup() : nullptr; });
    connect(m_pList, &CConditionListEditor::Edited, this, [this] { SetModified(true); });
    connect(m_pList, &CConditionListEditor::Updated, this, &CV53_FormView::UpdateButtons);
    // textEdited fires for the user's typing and not for setText, so filling the box in Show or
    // resetting it in CheckBeforeApply does not mark the view modified.
    connect(m_ui->c1153, &QLineEdit::textEdited, this, [this] {
        SetModified(true);
        UpdateButtons();
    });
    // clicked also fires on a radio button that is already chosen; the comparison keeps such a
    // click from counting as an edit. The comma puts both the assignment and SetModified under the
    // condition.
    connect(m_ui->c1154, &QRadioButton::clicked, this, [this] {
        if (m_nLogicalOperator != 0)
            m_nLogicalOperator = 0, SetModified(true);
        UpdateButtons();
    });
    connect(m_ui->c1023, &QRadioButton::clicked, this, [this] {
        if (m_nLogicalOperator != 1)
            m_nLogicalOperator = 1, SetModified(true);
        UpdateButtons();
    });
    // Disabled first so that it cannot be pressed again while Apply is at work; UpdateButtons then
    // enables it again if the edits are still pending, as after a failed check.
    connect(m_ui->c1065, &QPushButton::clicked, this, [this] {
        m_ui->c1065->setEnabled(false);
        Apply();
        UpdateButtons();
    });
    connect(m_ui->c1066, &QPushButton::clicked, this, &CV53_FormView::OnRevert);
    // Load must come first, as Show and BuildGrid display what it read. The modified flag is
    // cleared before UpdateButtons reads it.
    Load();
    Show();
    BuildGrid();
    SetModified(false);
    UpdateButtons();
}

CV53_FormView::~CV53_FormView() = default;

// Gives null when there is no document, when the id is no longer in the flow, or when the item
// found is not a condition.
CM0503_If* CV53_FormView::Node() const
{
    CKSX* doc = Document();
    CM0500_StyleItem* item = doc != nullptr ? doc->m_pProcedureFlow->FindItem(NodeId()) : nullptr;
    return item != nullptr ? item->AsIf() : nullptr;
}

CM0701_If* CV53_FormView::Definition() const
{
    CM0503_If* node = Node();
    return node != nullptr ? node->GetLink() : nullptr;
}

// Clearing the list first lets OnRevert call this again without doubling the comparisons. Without
// a definition the view stays with an empty list and operator 0. The name comes from the node, not
// from the definition.
void CV53_FormView::Load()
{
    m_pList->Clear();
    CM0503_If* node = Node();
    CM0701_If* definition = Definition();
    m_strAcceptedName = node != nullptr ? node->m_strName : QString();
    m_nLogicalOperator = 0;
    if (definition == nullptr)
        return;
    const CM070101_Group& group = *definition->GetGroup();
    m_nLogicalOperator = group.GetLogicalOperator();
    for (int k = 0; k < group.GetFieldCount(); ++k)
        m_pList->Append(*group.GetField(k));
}

// Operator 1 checks c1023 and any other value checks c1154.
void CV53_FormView::Show()
{
    m_ui->c1153->setText(m_strAcceptedName);
    (m_nLogicalOperator == 1 ? m_ui->c1023 : m_ui->c1154)->setChecked(true);
}

void CV53_FormView::BuildGrid()
{
    m_pList->BuildGrid([this](CGridCtrl& grid) { return RestoreGridWidths(grid); });
}

void CV53_FormView::SaveColumnWidths() { SaveGridWidths(*m_ui->c1317, 5); }

// Reads the modified flag, so callers set that flag before they call this.
void CV53_FormView::UpdateButtons()
{
    m_pList->UpdateButtons();
    m_ui->c1065->setEnabled(IsModified());
    m_ui->c1066->setEnabled(IsModified());
    emit CommandsChanged(); // the frame's copy, paste and delete follow the selection
}

// Gathers the names a comparison may use: the reserved output record name, the new fields of the
// text process, then the entries of the field format whose m_nKSX is above 0. A document must
// exist, as it is used without a test.
QStringList CV53_FormView::KnownColumns() const
{
    CKSX* doc = Document();
    QStringList names{Ini()->GetSysFldReservedNameOutRecNo()};
    for (int k = 0; k < doc->m_pTextProcess->GetCount(); ++k)
        names.append(doc->m_pTextProcess->GetNewField(k)->GetName());
    for (const auto& order : doc->m_pFileProcess->m_pFldFormat->m_aOrder)
        if (order->m_nKSX > 0)
            names.append(order->GetName());
    return names;
}

// Returns 0 once the name is accepted and 1 on the first failed check. Each failure puts the last
// accepted name back into the box, while the edited comparisons stay in the list.
int CV53_FormView::CheckBeforeApply()
{
    const auto fail = [this](int textId, int captionId, unsigned type, const QString& x = QString(),
                             const QString& y = QString()) {
        CMessageAlert(DialogParent(), textId, captionId, type, x, y);
        m_ui->c1153->setText(m_strAcceptedName);
        return 1;
    };
    if (m_pList->CheckColumns() != 0) {
        m_ui->c1153->setText(m_strAcceptedName);
        return 1;
    }
    const QString name = m_ui->c1153->text();
    CKSX* doc = Document();
    if (name.isEmpty())
        return fail(160, 159, MessageType::kError);
    // A limit of 0 or less means no limit. With a limit of 10, a name of 10 UTF-16 units passes
    // and one of 11 is refused.
    const int limit = doc->m_pInitial->m_MaxLength.GetIfName();
    if (limit > 0 && name.size() > limit)
        return fail(161, 159, MessageType::kError, name, QString::number(limit));
    std::vector<CM0503_If*> conditions;
    CollectConditions(doc->m_pProcedureFlow.get(), conditions);
    const CM07_IfDefinitions& definitions = *doc->m_pIfDefinitions;
    // Names are kept on the nodes, so each other definition is judged by the first node that links
    // to it; one node is enough because ApplyToModel gives all nodes of a definition the same
    // name. The view's own definition is skipped, so an unchanged name passes, and a definition
    // without a node in the flow blocks no name.
    for (int d = 0; d < definitions.GetIfCount(); ++d) {
        const CM0701_If* other = definitions.GetIf(d);
        if (other == Definition())
            continue;
        const auto first = std::find_if(conditions.begin(), conditions.end(),
                                        [other](const CM0503_If* c) { return c->GetLink() == other; });
        if (first != conditions.end() && (*first)->m_strName == name)
            return fail(162, 159, MessageType::kError, name);
    }
    if (name == QStringLiteral("無題") || name == QStringLiteral("無条件"))
        return fail(267, 159, MessageType::kError, name);
    // Stored after the last check, so a refused name never reaches ApplyToModel.
    m_strAcceptedName = name;
    return 0;
}

void CV53_FormView::ApplyToModel()
{
    CKSX* doc = Document();
    CM0701_If* definition = Definition();
    if (definition == nullptr)
        return;
    CM070101_Group::ViewValues values;
    values.m_nLogicalOperator = m_nLogicalOperator;
    values.m_aFields = m_pList->Copies(definition->GetGroup());
    definition->GetGroup()->SetFromView(values);
    // The name belongs to the nodes, so each node linked to this definition is renamed: with three
    // linked nodes, all three get the new name, not just the one on view.
    std::vector<CM0503_If*> conditions;
    CollectConditions(doc->m_pProcedureFlow.get(), conditions);
    for (CM0503_If* condition : conditions)
        if (condition->GetLink() == definition)
            condition->SetFromView(m_strAcceptedName);
    if (doc->m_pUndoProcedureFlow)
        doc->m_pUndoProcedureFlow->Clear(); // an undo must never throw the applied edits away
    if (CMainFrame* frame = Frame())
        frame->GetTreeView()->RelabelDefinitionNodes(NodeId());
}

// Returns 0 when the caller may go on and 1 when it must stay. The question appears if `ask` is
// set and the confirmation setting is 1; otherwise pending edits are applied unasked. Cancel gives
// 1, No gives 0 without applying.
int CV53_FormView::ApplyIfModified(bool ask)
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
    const int result = Apply() == 0 ? 0 : 1;
    UpdateButtons();
    return result;
}

void CV53_FormView::OnRevert()
{
    m_ui->c1066->setEnabled(false);
    if (AskRevert(199, 198)) {
        // Saved before BuildGrid, which restores the stored widths; otherwise columns the user has
        // just resized would jump back.
        SaveColumnWidths();
        Load();
        Show();
        BuildGrid();
        SetModified(false);
    }
    UpdateButtons();
}

bool CV53_FormView::HandlesCommand(int id) const { return id == kCut || id == kCopy || id == kPaste || id == kDelete; }

// Cut works on the name box alone. Paste is always enabled, since it goes either to the box or to
// the list.
bool CV53_FormView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    const bool inName = m_ui->c1153->hasFocus();
    switch (id) {
    case kCut:
        return inName;
    case kPaste:
        return true;
    default: // copy and delete
        return inName || m_pList->HasSelectedCondition();
    }
}

void CV53_FormView::OnCommand(int id)
{
    QLineEdit* name = m_ui->c1153;
    const bool inName = name->hasFocus();
    if (inName) {
        if (id == kCut)
            name->cut();
        else if (id == kCopy)
            name->copy();
        else if (id == kPaste)
            name->paste();
        else if (id == kDelete)
            name->del();
        // Everything but copy counts as an edit of the name. The return below keeps the same
        // command from reaching the list too.
        if (id != kCopy) {
            SetModified(true);
            UpdateButtons();
        }
        return;
    }
    // The list has no cut, so kCut does nothing when the name box lacks the focus.
    if (id == kCopy)
        m_pList->Copy();
    else if (id == kPaste)
        m_pList->Paste();
    else if (id == kDelete)
        m_pList->ClickDelete();
}
