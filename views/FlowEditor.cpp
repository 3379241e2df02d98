/*
 * Edits the procedure flow of a document and reports each structural change to the tree item by
 * item. A command checks its target, takes an undo snapshot, changes the model, tells the tree and
 * marks the document modified. Deletions run from DeleteByKind through the routines for each kind,
 * which follow shortcuts across the flow and end in RemoveNode. Because one deletion can take
 * other nodes with it, ids are kept over such steps and looked up again. A cut only remembers an
 * id, and the node goes when a paste has succeeded.
 */
#include "views/FlowEditor.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "model/KSX.h"
#include "model/M05_CopyProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M07_IfDefinitions.h"

#include <algorithm>

namespace {
using Item = CM0500_StyleItem;
using Where = CM05_ProcedureFlow::Where;

// Kinds that may not stand directly under a branch; null counts as neither.
bool IsStyleBunOrBranch(const Item* node)
{
    return node && (node->GetType() == Item::kStyleBun || node->GetType() == Item::kBranch);
}

// False for null and for a node without a parent, so callers need no checks of their own.
bool ParentIsBranch(const Item* node)
{
    return node && node->GetParent() && node->GetParent()->GetType() == Item::kBranch;
}

// Statements and branches may go before or after it (a condition of a branch holds none).
bool TakesStyleBunOrBranch(const Item* target) { return target && !(target->GetType() == Item::kIf && ParentIsBranch(target)); }

// Turns pointers into ids before a round of deletions, since an earlier deletion may destroy a
// node later in the list. Nodes inside skipInside are left out; null keeps the whole list.
template <class TNode>
std::vector<int> IdsOf(const std::vector<TNode*>& nodes, const Item* skipInside)
{
    std::vector<int> ids;
    for (const TNode* node : nodes)
        if (!skipInside || !skipInside->Contains(node))
            ids.push_back(node->GetItemId());
    return ids;
}
} // namespace

CFlowEditor::CFlowEditor(CKSX* document, Tree* tree) : m_pDocument(document), m_pTree(tree) {}

// Null without a document or without a flow; the commands test this before they touch either.
CM05_ProcedureFlow* CFlowEditor::Flow() const { return m_pDocument ? m_pDocument->m_pProcedureFlow.get() : nullptr; }

bool CFlowEditor::IsFlowCommand(int id)
{
    switch (id) {
    case kUndo: case kCut: case kCopy: case kPaste: case kShortcut: case kDelete: case kMoveUp: case kMoveDown:
    case kBranchBefore: case kBranchAfter: case kIfBefore: case kIfAfter: case kStyleBunBefore: case kStyleBunAfter:
        return true;
    default:
        return false;
    }
}

bool CFlowEditor::IsCommandEnabled(int id, CM0500_StyleItem* target, bool rootSelected) const
{
    // Without a flow even undo is disabled.
    if (!Flow())
        return false;
    switch (id) {
    case kUndo:
        return m_pDocument->m_pUndoProcedureFlow && m_pDocument->m_pUndoProcedureFlow->CanUndo();
    case kCut: case kShortcut: case kDelete: case kIfBefore:
        return target != nullptr;
    case kCopy: case kPaste: case kIfAfter:
        // These work on the root too: a paste or a new condition then goes to the front of the
        // flow.
        return rootSelected || target;
    case kMoveUp: case kMoveDown:
        // An only child has nowhere to move, so at least two siblings are required.
        return target && target->GetParent() && target->GetParent()->GetChildren().size() >= 2;
    case kBranchBefore: case kStyleBunBefore:
        return TakesStyleBunOrBranch(target);
    case kBranchAfter: case kStyleBunAfter:
        return rootSelected || TakesStyleBunOrBranch(target);
    default:
        return false;
    }
}

// ---- the frame of every edit ----

void CFlowEditor::Snapshot()
{
    // The undo object is optional, and edits go on without it. The snapshot must come before the
    // first model change. A command that is refused afterwards returns without reaching Commit.
    if (m_pDocument->m_pUndoProcedureFlow)
        m_pDocument->m_pUndoProcedureFlow->CreateSnapshot();
}

void CFlowEditor::CommitAndMark()
{
    if (m_pDocument->m_pUndoProcedureFlow)
        m_pDocument->m_pUndoProcedureFlow->Commit();
    // Set even when there is no undo object, because the flow changes either way.
    m_pDocument->m_bModified = true;
}

void CFlowEditor::Cleanup()
{
    // Runs after the deletions, as it drops the definitions the flow no longer uses. The link ids
    // are updated last, when the set of definitions is final.
    m_pDocument->m_pStyleDefinitions->DeleteUnusedStyleBun(*Flow());
    m_pDocument->m_pIfDefinitions->DeleteUnusedIf(*Flow());
    Flow()->UpdateLinkIds();
}

bool CFlowEditor::Ask(int textId, int captionId, const QString& x) const
{
    // The box has no parent window, and an answer other than Yes counts as a refusal.
    CMessageAlert box(nullptr, textId, captionId, MessageType::kYesNo, x);
    return box.m_nResult == MessageAnswer::kYes;
}

void CFlowEditor::InsertItem(Where where, CM0500_StyleItem* node, CM0500_StyleItem* parent, CM0500_StyleItem* reference)
{
    // A null node is ignored, so the result of a model insert can be passed on unchecked. The
    // model must already hold the node when this is called.
    if (node && m_pTree)
        m_pTree->ItemInserted(where, node, parent, reference);
}

bool CFlowEditor::IsAlive(const CM0500_StyleItem* node) const
{
    // The node counts only if the flow still has this same object under its id; the root is
    // accepted without a lookup. The id is read through the pointer, so after deletions callers
    // must look nodes up by id rather than pass old pointers.
    return node && (node == Flow() || Flow()->FindItem(node->GetItemId()) == node);
}

void CFlowEditor::RemoveNode(CM0500_StyleItem* node)
{
    // Null, unregistered nodes and the root are ignored, so callers can pass the result of
    // FindItem directly.
    if (!IsAlive(node) || node == Flow())
        return;
    // Comes first, while the subtree is still whole and in the flow, so the tree can drop what it
    // holds for these nodes.
    if (m_pTree)
        m_pTree->NodeLeaving(node);
    // Must run before the node is detached: PendingCut finds only nodes that are still in the
    // flow.
    if (CM0500_StyleItem* cut = PendingCut(); cut && node->Contains(cut))
        ForgetCut();
    // The tree takes its item out while the node still has its parent and children; only then does
    // the model detach and delete it.
    if (m_pTree)
        m_pTree->ItemRemoving(node);
    if (node->GetParent())
        node->GetParent()->RemoveChild(node);
    Flow()->DeleteItem(node);
}

CM0500_StyleItem* CFlowEditor::PendingCut() const
{
    // Id 0 means no cut is pending. The node is looked up on each call, so no pointer outlives an
    // edit.
    CM0500_StyleItem* node = (m_nCutId && Flow()) ? Flow()->FindItem(m_nCutId) : nullptr;
    // A node whose ancestor went is unregistered with it; one still registered but detached is not in the flow.
    return (node && Flow()->Contains(node)) ? node : nullptr;
}

// ---- inserts and shortcuts ----

CM0500_StyleItem* CFlowEditor::Insert(int id, CM0500_StyleItem* target, bool rootSelected)
{
    CM05_ProcedureFlow* flow = Flow();
    const bool after = id == kBranchAfter || id == kIfAfter || id == kStyleBunAfter;
    // Only the "after" commands work without a target, and then only with the root selected.
    if (!flow || (!target && !(after && rootSelected)))
        return nullptr;
    Snapshot();
    CommitAndMark();
    CM0500_StyleItem* parent = target ? target->GetParent() : flow;
    // With the root selected there is no sibling to refer to, so kIfAfter puts the new node first
    // under the flow. With a target, the same command uses the target's parent and kAfter.
    const Where where = !target ? CM05_ProcedureFlow::kFirst : (after ? CM05_ProcedureFlow::kAfter : CM05_ProcedureFlow::kBefore);
    CM0500_StyleItem* node = nullptr;
    switch (id) {
    case kBranchBefore: case kBranchAfter: node = flow->InsertBranch(parent, where, target); break;
    case kIfBefore: case kIfAfter: node = flow->InsertIf(parent, where, target); break;
    case kStyleBunBefore: case kStyleBunAfter: node = flow->InsertStyleBun(parent, where, target); break;
    default: return nullptr;
    }
    InsertItem(where, node, parent, target);
    return node;
}

CM0500_StyleItem* CFlowEditor::CreateShortcut(CM0500_StyleItem* target)
{
    CM05_ProcedureFlow* flow = Flow();
    // A target without a parent, such as the flow root, has no place beside it for a shortcut.
    if (!flow || !target || !target->GetParent())
        return nullptr;
    Snapshot();
    CommitAndMark();
    CM0500_StyleItem* parent = target->GetParent();
    CM0500_StyleItem* node = nullptr;
    // The kind decides which shortcut is made. The tree is told it stands right after the target,
    // under the same parent.
    if (CM0501_StyleBun* statement = target->AsStyleBun())
        node = flow->CreateStyleBunShortcut(parent, *statement, target);
    else if (CM0502_Branch* branch = target->AsBranch())
        node = flow->CreateBranchShortcut(parent, *branch, target);
    else if (CM0503_If* condition = target->AsIf())
        node = flow->CreateIfShortcut(parent, *condition, target);
    InsertItem(CM05_ProcedureFlow::kAfter, node, parent, target);
    return node;
}

// ---- delete ----

bool CFlowEditor::ConfirmDeleteStyleBun(CM0501_StyleBun& node)
{
    // An unnamed statement is shown under a placeholder name. A No here ends the matter before
    // shortcuts are looked for.
    if (!Ask(209, 208, node.m_strName.isEmpty() ? QStringLiteral("無題") : node.m_strName))
        return false;
    std::vector<CM0501_StyleBun*> shortcuts;
    Flow()->GetShortcutStyleBunList(node, shortcuts);
    // The second question appears only if shortcuts exist, since they will be deleted along with
    // the statement.
    return shortcuts.empty() || Ask(215, 214);
}

bool CFlowEditor::AskShortcuts(CM0500_StyleItem& subtree)
{
    // Asks at most one question for the whole subtree: the first statement with a shortcut
    // decides, and conditions are looked at only if no statement has one. With two such statements
    // and one such condition, only the statement question appears.
    std::vector<CM0501_StyleBun*> statements;
    Flow()->GetContentsStyleBunList(&subtree, statements);
    for (const CM0501_StyleBun* own : statements) {
        std::vector<CM0501_StyleBun*> shortcuts;
        Flow()->GetShortcutStyleBunList(*own, shortcuts);
        if (!shortcuts.empty())
            return Ask(215, 214);
    }
    std::vector<CM0503_If*> conditions;
    Flow()->GetContentsIfList(&subtree, conditions);
    for (const CM0503_If* own : conditions) {
        std::vector<CM0503_If*> shortcuts;
        Flow()->GetShortcutIfList(*own, shortcuts);
        if (!shortcuts.empty())
            return Ask(217, 216);
    }
    // No shortcuts means nothing to ask, which counts as consent.
    return true;
}

// The shortcut question follows only after a Yes to the first.
bool CFlowEditor::ConfirmDeleteBranch(CM0502_Branch& node) { return Ask(213, 212) && AskShortcuts(node); }

bool CFlowEditor::ConfirmDeleteIf(CM0503_If& node)
{
    return Ask(211, 210, node.m_strName.isEmpty() ? QStringLiteral("無条件") : node.m_strName) && AskShortcuts(node);
}

CM0500_StyleItem* CFlowEditor::GetNextSelection(CM0500_StyleItem* target)
{
    CM0500_StyleItem* parent = target ? target->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    // For siblings A, B, C: deleting B selects C, deleting the last one, C, goes round to A. An
    // only child gives its parent.
    const auto& siblings = parent->GetChildren();
    if (siblings.size() < 2)
        return parent;
    const int at = parent->IndexOf(target);
    return (at >= 0 && size_t(at) + 1 < siblings.size()) ? siblings[size_t(at) + 1] : siblings.front();
}

CM0500_StyleItem* CFlowEditor::Delete(CM0500_StyleItem* target)
{
    CM05_ProcedureFlow* flow = Flow();
    if (!flow || !target || target == flow)
        return nullptr;
    // Taken before the questions; a No leaves it uncommitted and the document's modified mark
    // untouched.
    Snapshot();
    bool yes = false;
    if (CM0501_StyleBun* statement = target->AsStyleBun())
        yes = ConfirmDeleteStyleBun(*statement);
    else if (CM0502_Branch* branch = target->AsBranch())
        yes = ConfirmDeleteBranch(*branch);
    else if (CM0503_If* condition = target->AsIf())
        yes = ConfirmDeleteIf(*condition);
    if (!yes)
        return nullptr;
    // A branch's only condition takes the branch with it: the selection moves on from the branch.
    CM0500_StyleItem* going = target;
    // Matches the rule in DeleteIfItem. If a branch holds one condition and that is deleted, the
    // selection is worked out from the branch's siblings, because the branch goes too.
    if (target->GetType() == Item::kIf && ParentIsBranch(target) && target->GetParent()->GetChildren().size() <= 1)
        going = target->GetParent();
    // Worked out before deleting, while the siblings still exist, and kept as ids because these
    // nodes may go as well. 0 stands for the flow root or no node, and both end at the root below.
    CM0500_StyleItem* next = GetNextSelection(going);
    const int nextId = (next && next != flow) ? next->GetItemId() : 0;
    const int fallbackId = (going->GetParent() && going->GetParent() != flow) ? going->GetParent()->GetItemId() : 0;
    DeleteByKind(target);
    CommitAndMark();
    Cleanup();
    // The next item may have gone with the shortcuts: then the parent, then the flow root.
    for (int id : {nextId, fallbackId})
        if (CM0500_StyleItem* node = id ? flow->FindItem(id) : nullptr; node && flow->Contains(node))
            return node;
    return flow;
}

void CFlowEditor::DeleteByKind(CM0500_StyleItem* node)
{
    // Asks nothing, so a paste can use it to remove the cut node. A node that has already gone is
    // ignored.
    if (!IsAlive(node))
        return;
    if (CM0501_StyleBun* statement = node->AsStyleBun())
        DeleteStyleBunItem(statement);
    else if (CM0502_Branch* branch = node->AsBranch())
        DeleteBranchItem(branch);
    else if (CM0503_If* condition = node->AsIf())
        DeleteIfItem(condition);
}

void CFlowEditor::DeleteStyleBunItem(CM0501_StyleBun* node)
{
    if (!IsAlive(node))
        return;
    // Deleting the shortcuts may reach this node too, so the last step finds it again by id.
    const int id = node->GetItemId();
    CM0500_StyleItem* parent = node->GetParent();
    // A condition must keep at least one statement. If it holds only A, a new statement N is put
    // after A first, and removing A leaves N.
    if (parent && parent->GetType() == Item::kIf && parent->GetChildren().size() <= 1)
        InsertItem(CM05_ProcedureFlow::kAfter, Flow()->InsertStyleBunAfter(parent, node), parent, node);
    std::vector<CM0501_StyleBun*> shortcuts;
    // Each shortcut goes through this same method, so the condition that holds it also keeps a
    // statement.
    Flow()->GetShortcutStyleBunList(*node, shortcuts);
    for (int shortcutId : IdsOf(shortcuts, nullptr))
        if (CM0500_StyleItem* shortcut = Flow()->FindItem(shortcutId))
            DeleteStyleBunItem(shortcut->AsStyleBun());
    RemoveNode(Flow()->FindItem(id));
}

void CFlowEditor::DeleteBranchItem(CM0502_Branch* node) { DeleteSubtreeItem(node); }

void CFlowEditor::DeleteIfItem(CM0503_If* node)
{
    if (!IsAlive(node))
        return;
    CM0500_StyleItem* parent = node->GetParent();
    // A branch is not left without conditions: deleting its last one deletes the whole branch.
    if (parent && parent->GetType() == Item::kBranch && parent->GetChildren().size() <= 1)
        return DeleteBranchItem(parent->AsBranch());
    DeleteSubtreeItem(node);
}

// A condition is among the own conditions of its own subtree.
void CFlowEditor::DeleteSubtreeItem(CM0500_StyleItem* node)
{
    if (!IsAlive(node))
        return;
    // Kept for the final lookup, since the shortcut deletions may already have removed this
    // subtree.
    const int id = node->GetItemId();
    std::vector<CM0501_StyleBun*> statements;
    std::vector<CM0503_If*> conditions;
    // Collected only to find their shortcuts. The subtree itself is removed in one piece, so its
    // statements get no replacements on the way.
    Flow()->GetContentsStyleBunList(node, statements);
    Flow()->GetContentsIfList(node, conditions);
    std::vector<CM0501_StyleBun*> statementShortcuts;
    std::vector<CM0503_If*> conditionShortcuts;
    for (const CM0501_StyleBun* own : statements)
        Flow()->GetShortcutStyleBunList(*own, statementShortcuts);
    for (const CM0503_If* own : conditions)
        Flow()->GetShortcutIfList(*own, conditionShortcuts);
    // Shortcuts inside the subtree go with it; each outside one is deleted once, if still there.
    const std::vector<int> statementIds = IdsOf(statementShortcuts, node);
    const std::vector<int> conditionIds = IdsOf(conditionShortcuts, node);
    // Each id is looked up just before use, because an earlier deletion may have taken that
    // shortcut along.
    for (int shortcutId : statementIds)
        if (CM0500_StyleItem* shortcut = Flow()->FindItem(shortcutId))
            DeleteStyleBunItem(shortcut->AsStyleBun());
    for (int shortcutId : conditionIds) {
        CM0500_StyleItem* shortcut = Flow()->FindItem(shortcutId);
        // A shortcut that holds the subtree being deleted goes with it below.
        if (shortcut && !shortcut->Contains(Flow()->FindItem(id)))
            DeleteIfItem(shortcut->AsIf());
    }
    // If the subtree has already gone, the lookup gives null and RemoveNode does nothing.
    RemoveNode(Flow()->FindItem(id));
}

// ---- move up and down, undo ----

bool CFlowEditor::Move(CM0500_StyleItem* target, bool up)
{
    CM0500_StyleItem* parent = target ? target->GetParent() : nullptr;
    if (!Flow() || !parent || parent->GetChildren().size() < 2)
        return false;
    Snapshot();
    // The result is used as the node's new index. Moving C up in A, B, C gives A, C, B and index
    // 1, so the tree puts C after the sibling at index 0, A.
    const int at = up ? parent->MoveUp(target) : parent->MoveDown(target);
    // The tree has no move of its own: the item is taken out and inserted again at the new place.
    // The node never leaves the flow, so NodeLeaving is not called.
    if (m_pTree)
        m_pTree->ItemRemoving(target);
    if (at > 0)
        InsertItem(CM05_ProcedureFlow::kAfter, target, parent, parent->GetChildren()[size_t(at) - 1]);
    else
        InsertItem(CM05_ProcedureFlow::kBefore, target, parent, nullptr);
    CommitAndMark();
    return true;
}

int CFlowEditor::Undo()
{
    CM05_UndoProcedureFlow* undo = m_pDocument ? m_pDocument->m_pUndoProcedureFlow.get() : nullptr;
    if (!undo || !undo->CanUndo())
        return 1;
    // The shown view's edits belong to nodes the undo replaces.
    if (m_pTree)
        m_pTree->NodeLeaving(Flow());
    if (undo->Undo() != 0) {
        ZWT_LOG(1, QStringLiteral("CFlowEditor::Undo() [ERROR]"));
        return 1;
    }
    // Clearing after a successful undo leaves one level only. The pending cut is dropped too, as
    // its id was taken in the replaced flow.
    undo->Clear();
    ForgetCut();
    return 0;
}

// ---- clipboard ----

int CFlowEditor::CopyFlowItem(CM0500_StyleItem* node)
{
    // Returns nonzero on failure, which Cut uses to decide whether a cut becomes pending.
    if (!node || !Flow())
        return 1;
    CM05_CopyProcedureFlow copy(Flow(), m_pDocument->m_pStyleDefinitions.get(), m_pDocument->m_pIfDefinitions.get());
    return copy.Copy(node);
}

void CFlowEditor::Cut(CM0500_StyleItem* target)
{
    // An earlier cut is dropped even if this one fails. The node stays in the flow; only its id is
    // noted, and Paste deletes it later.
    ForgetCut();
    if (target && target != Flow() && CopyFlowItem(target) == 0)
        m_nCutId = target->GetItemId();
}

void CFlowEditor::Copy(CM0500_StyleItem* target)
{
    // Without this, the next paste would also delete the node cut earlier.
    ForgetCut();
    CopyFlowItem(target);
}

bool CFlowEditor::IsDescendant(const CM0500_StyleItem* node, const CM0500_StyleItem* other)
{
    // Strict: a node is not its own descendant, so pasting a cut node right after itself is
    // allowed.
    return node && other && node != other && node->Contains(other);
}

int CFlowEditor::PasteFlowItems(CM0500_StyleItem* target, CM0500_StyleItem** first)
{
    CM05_ProcedureFlow* flow = Flow();
    if (first)
        *first = nullptr;
    if (!flow || !target || (target != flow && !target->GetParent()))
        return 1;
    // On the root, items go to the front of the flow; on another node, they become its next
    // siblings.
    CM0500_StyleItem* parent = target == flow ? flow : target->GetParent();
    const bool underBranch = parent->GetType() == Item::kBranch;
    if (CM0500_StyleItem* cut = PendingCut()) {
        // Checked before anything is pasted. Pasting beside a node inside the cut would put the
        // new nodes in the subtree that Paste deletes afterwards. Statements and branches are
        // refused directly under a branch.
        if ((IsStyleBunOrBranch(cut) && underBranch) || IsDescendant(cut, target))
            return 1;
    }
    CM05_CopyProcedureFlow copy(flow, m_pDocument->m_pStyleDefinitions.get(), m_pDocument->m_pIfDefinitions.get());
    if (copy.Paste(target) != 0)
        return 1;
    // All top nodes are checked before the tree hears of any, so a refusal leaves no items to take
    // back there. A top node that is not under the expected parent also refuses the paste.
    const std::vector<CM0500_StyleItem*> tops = copy.GetTopNodes();
    for (CM0500_StyleItem* top : tops) {
        if ((IsStyleBunOrBranch(top) && underBranch) || parent->IndexOf(top) < 0) {
            copy.Refuse();
            return 1;
        }
    }
    copy.Adopt();
    CM0500_StyleItem* previous = nullptr;
    // Keeps the pasted order by chaining: for T1 and T2 pasted on X, T1 goes after X and T2 after
    // T1. On the root, T1 goes first.
    for (CM0500_StyleItem* top : tops) {
        if (previous)
            InsertItem(CM05_ProcedureFlow::kAfter, top, parent, previous);
        else if (target == flow)
            InsertItem(CM05_ProcedureFlow::kFirst, top, flow, nullptr);
        else
            InsertItem(CM05_ProcedureFlow::kAfter, top, parent, target);
        previous = top;
    }
    if (first)
        *first = tops.front();
    return 0;
}

CM0500_StyleItem* CFlowEditor::Paste(CM0500_StyleItem* target)
{
    if (!Flow())
        return nullptr;
    Snapshot();
    CM0500_StyleItem* first = nullptr;
    if (PasteFlowItems(target, &first) != 0) {
        CMessageAlert(nullptr, 207, 206, MessageType::kError);
        return nullptr;
    }
    // Deleting the cut node may delete further nodes, so the first pasted one is kept by id and
    // looked up at the end.
    const int firstId = first->GetItemId();
    // Deleted only after the paste has succeeded, so a refused paste loses nothing and the cut
    // stays pending.
    if (CM0500_StyleItem* cut = PendingCut())
        DeleteByKind(cut); // no questions: the user moved it
    ForgetCut();
    CommitAndMark();
    Cleanup();
    return Flow()->FindItem(firstId);
}

// ---- drag and drop ----

bool CFlowEditor::MoveFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* target)
{
    CM05_ProcedureFlow* flow = Flow();
    // Dropping a node on itself is not a refusal, so no error message follows.
    if (node == target)
        return false;
    if (!flow || !node || node == flow || !node->GetParent() || !target)
        return true;
    CM0500_StyleItem* parent = target == flow ? flow : target->GetParent();
    // Everything that can refuse is checked before the first change, so a refused move leaves flow
    // and tree as they were. Moving a node beside its own descendant would detach the target
    // together with it.
    if (!parent || (IsStyleBunOrBranch(node) && parent->GetType() == Item::kBranch) || IsDescendant(node, target) ||
        !parent->CanHold(*node))
        return true;
    CM0500_StyleItem* oldParent = node->GetParent();
    // The same rule as in DeleteStyleBunItem: a condition losing its only statement gets a new one
    // before the old one leaves.
    if (node->GetType() == Item::kStyleBun && oldParent->GetType() == Item::kIf && oldParent->GetChildren().size() <= 1)
        InsertItem(CM05_ProcedureFlow::kAfter, flow->InsertStyleBunAfter(oldParent, node), oldParent, node);
    if (m_pTree)
        m_pTree->ItemRemoving(node);
    // The same object is detached and inserted again, not deleted, so its id stays registered.
    oldParent->RemoveChild(node);
    if (target == flow) {
        flow->InsertFirst(node);
        InsertItem(CM05_ProcedureFlow::kFirst, node, flow, nullptr);
    } else {
        parent->InsertAfter(node, target);
        InsertItem(CM05_ProcedureFlow::kAfter, node, parent, target);
    }
    return false;
}

bool CFlowEditor::DropMove(CM0500_StyleItem* node, CM0500_StyleItem* target)
{
    if (!Flow())
        return false;
    Snapshot();
    // MoveFlowItem returns true for a refusal, the reverse of this method's result.
    if (MoveFlowItem(node, target)) {
        CMessageAlert(nullptr, 205, 204, MessageType::kError);
        return false;
    }
    CommitAndMark();
    return true;
}

CM0500_StyleItem* CFlowEditor::DropCopy(CM0500_StyleItem* node, CM0500_StyleItem* target)
{
    if (!Flow())
        return nullptr;
    Snapshot();
    CM0500_StyleItem* first = nullptr;
    // The paste runs only if the copy succeeded. Nothing is deleted afterwards, so the first
    // pasted node can be returned directly.
    if (CopyFlowItem(node) != 0 || PasteFlowItems(target, &first) != 0) {
        CMessageAlert(nullptr, 203, 202, MessageType::kError);
        return nullptr;
    }
    CommitAndMark();
    return first;
}

// ---- splitting a statement ----

QString CFlowEditor::SplitName(const QString& base) const
{
    // Statements and conditions share one numbering. If the highest number for the base name is 3
    // among statements and 1 among conditions, the next name ends in 4.
    const int n = std::max(Flow()->GetMaxStyleBunNameNo(base), Flow()->GetMaxIfNameNo(base));
    return base + QString::number(n + 1);
}

int CFlowEditor::SplitStyleBun(CM0501_StyleBun* node, bool branch, SplitAt at, const SplitPieces& pieces)
{
    CM05_ProcedureFlow* flow = Flow();
    CM0500_StyleItem* parent = node ? node->GetParent() : nullptr;
    // Checked before the snapshot, so a failure leaves undo and the modified mark alone.
    if (!flow || !IsAlive(node) || !parent)
        return 1;
    Snapshot();
    CommitAndMark();
    const QString base = node->m_strName;
    // The text belongs to the linked definition; a statement without a link gets only its name.
    const auto fillStatement = [&](CM0501_StyleBun* statement, const QString& name, const QString& text) {
        statement->m_strName = name;
        if (statement->GetLink())
            statement->GetLink()->SetText(text);
    };
    // A null text leaves the new condition as the model created it. Otherwise the condition and
    // its first statement share one new name.
    const auto fillIf = [&](CM0500_StyleItem* item, const QString* text) {
        CM0503_If* condition = item ? item->AsIf() : nullptr;
        if (!condition || !text)
            return; // the model's defaults
        const QString name = SplitName(base);
        condition->m_strName = name;
        if (!condition->GetChildren().empty())
            fillStatement(condition->GetChildren().front()->AsStyleBun(), name, *text);
    };
    // All pieces are inserted before the original node, so the order of the calls below is their
    // final order. Names are filled in before the tree is told.
    const auto statement = [&](const QString& text) {
        CM0501_StyleBun* added = flow->InsertStyleBunBefore(parent, node);
        fillStatement(added, SplitName(base), text);
        InsertItem(CM05_ProcedureFlow::kBefore, added, parent, node);
    };
    const auto condition = [&](const QString& text) {
        CM0503_If* added = flow->InsertIfBefore(parent, node);
        fillIf(added, &text);
        InsertItem(CM05_ProcedureFlow::kBefore, added, parent, node);
    };
    const auto branchOf = [&](const QString* first, const QString* second) {
        CM0502_Branch* added = flow->InsertBranchBefore(parent, node);
        // Relies on a new branch having at least two conditions; at() throws otherwise.
        fillIf(added->GetChildren().at(0), first);
        fillIf(added->GetChildren().at(1), second);
        InsertItem(CM05_ProcedureFlow::kBefore, added, parent, node);
    };
    const QString& W = pieces.whole;
    const QString& A = pieces.before;
    const QString& S = pieces.selected;
    const QString& B = pieces.after;
    // Example for "abcdef" with the caret after "abc": without a branch, statement "abc", a
    // condition holding "def", statement "def". With a branch, the whole text stands before and
    // after it, and its conditions hold "abc" and "def".
    switch (at) {
    case kCaretStart:
        branch ? branchOf(nullptr, &B) : condition(B);
        statement(B);
        break;
    case kCaretMiddle:
        if (branch) {
            statement(W);
            branchOf(&A, &B);
            statement(W);
        } else {
            statement(A);
            condition(B);
            statement(B);
        }
        break;
    case kCaretEnd:
        statement(A);
        branch ? branchOf(&A, nullptr) : condition(A);
        break;
    case kSelStart:
        branch ? branchOf(&S, &S) : condition(S);
        statement(B);
        break;
    case kSelMiddle:
        statement(A);
        // With "cd" selected in "abcdef", this gives statement "ab", then a condition holding "cd"
        // or a branch whose two conditions both hold it, then statement "ef".
        branch ? branchOf(&S, &S) : condition(S);
        statement(B);
        break;
    case kSelEnd:
        statement(A);
        branch ? branchOf(&S, &S) : condition(S);
        break;
    case kSelWhole:
        branch ? branchOf(&S, &S) : condition(S);
        break;
    }
    // Deleted last, because every insert above uses it as its reference. The new pieces are
    // already beside it, so a parent condition is not left empty.
    DeleteStyleBunItem(node);
    return 0;
}
