/*
 * Shows a fixed frame of items and, below the kStyle item, one item for each node of the bound
 * procedure flow. Node and item are tied through the node's m_pTreeItem, which is set when the
 * item is made and has to be cleared before the item goes. A change of selection runs through
 * OnCurrentItemChanged, which lets the frame apply the shown view before m_pRemembered and the ids
 * derived from it move on. Code that moves the selection itself holds SelectionHandlingOff, so
 * that only this bookkeeping happens. Commands and drops go to m_pEditor, and the selection is put
 * right afterwards by SelectAfterEdit or SelectQuietly.
 */
#include "views/TreeProcessView.h"

#include "model/KSX.h"
#include "model/M05_ProcedureFlow.h"
#include "views/Icons.h"
#include "views/MainFrm.h"

#include "views/FormViewBase.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
struct FixedSpec {
    const char16_t* label;
    int parent; // FixedItem, -1 for the root
    int image;
};
// The order has to match the FixedItem values, because BuildTree uses the row number as the item's
// code and as its index in m_aFixed. A parent has to stand before its children, since its item is
// looked up while the child is being made.
constexpr FixedSpec kFixed[] = {
    {u"KSX(ケルバラン形式スタイルシート)", -1, 0},
    {u"ファイル", CTreeProcessView::kRoot, 3},
    {u"入力ファイル", CTreeProcessView::kFile, 2},
    {u"サンプル作成", CTreeProcessView::kFile, 12},
    {u"スタイル文自動生成", CTreeProcessView::kFile, 16},
    {u"レコード", CTreeProcessView::kRoot, 3},
    {u"行抽出", CTreeProcessView::kRecord, 14},
    {u"ソート", CTreeProcessView::kRecord, 15},
    {u"列データ加工", CTreeProcessView::kRoot, 3},
    {u"処理内容一覧", CTreeProcessView::kTextProcess, 7},
    {u"全列テスト", CTreeProcessView::kTextProcess, 18},
    {u"スタイル処理", CTreeProcessView::kRoot, 3},
    {u"実行", CTreeProcessView::kRoot, 3},
    {u"テスト実行", CTreeProcessView::kExecution, 17},
    {u"一括実行", CTreeProcessView::kExecution, 1},
};
// Checks the number of rows only; their order has to be kept by hand.
static_assert(std::size(kFixed) == CTreeProcessView::kFixedCount);

// Sets the flag for a stretch and restores the value it had.
struct SelectionHandlingOff {
    // Remembering the old value makes nesting work: when BuildTree calls RefillProcedureFlow, the
    // inner object restores 0 and only the outer one brings back the value from before.
    explicit SelectionHandlingOff(int& flag) : m_flag(flag), m_old(flag) { m_flag = 0; }
    ~SelectionHandlingOff() { m_flag = m_old; }
    int& m_flag;
    int m_old;
};
// An item is not its own ancestor, so callers that mean "this item or one below it" also compare
// the two directly. A null item gives false.
bool IsAncestorItem(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* item)
{
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}
} // namespace

// Creates no items; the tree stays empty until BuildTree runs, directly or through the first
// ResetProcedureFlow.
CTreeProcessView::CTreeProcessView(CMainFrame* frame, QWidget* parent) : QTreeWidget(parent), m_pFrame(frame)
{
    setObjectName(QStringLiteral("treeProcessView"));
    setAccessibleName(QStringLiteral("処理の流れ"));
    header()->hide();
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The previous item Qt offers is dropped: after a refused change or a quiet one, m_pRemembered
    // is what counts as the old selection.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnCurrentItemChanged(current); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpandChanged(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnExpandChanged(item, false); });
}

// Writes to the nodes of the bound flow, so that flow must still exist here, or ReleaseDocument
// must have unbound it before.
CTreeProcessView::~CTreeProcessView() { ForgetFlowItems(); }

// The nodes may outlive the items; leave them no dangling item behind.
void CTreeProcessView::ForgetFlowItems()
{
    if (!m_pFlow)
        return;
    for (const auto& n : m_pFlow->GetStyleBunRegistry())
        n->m_pTreeItem = nullptr;
    for (const auto& n : m_pFlow->GetBranchRegistry())
        n->m_pTreeItem = nullptr;
    for (const auto& n : m_pFlow->GetIfRegistry())
        n->m_pTreeItem = nullptr;
    m_pFlow->m_pTreeItem = nullptr;
}

// Has to run while the flow still exists: its nodes are unlinked first, and moving the selection
// searches its registries once more.
void CTreeProcessView::ReleaseDocument()
{
    ForgetFlowItems();
    if (QTreeWidgetItem* styleItem = m_aFixed[kStyle]) {
        SelectionHandlingOff off(m_bSelectionHandling);
        // Moves the selection off the items about to be deleted; a selected fixed item stays
        // selected.
        if (IsAncestorItem(styleItem, currentItem()))
            setCurrentItem(styleItem);
        qDeleteAll(styleItem->takeChildren());
    }
    BindDocument(nullptr);
}

QString CTreeProcessView::FixedLabel(FixedItem which) { return QString::fromUtf16(kFixed[which].label); }

QIcon CTreeProcessView::Image(int index) { return Icons::Tree(index); }

int CTreeProcessView::FixedCode(const QTreeWidgetItem* item)
{
    // A flow item stores -1 under this role and an item without the role gives -1 too, so a result
    // of 0 or more means a fixed item.
    if (!item)
        return -1;
    const QVariant v = item->data(0, kFixedRole);
    return v.isValid() ? v.toInt() : -1;
}

void CTreeProcessView::BuildTree()
{
    SelectionHandlingOff off(m_bSelectionHandling);
    // Deletes every item, which is why the remembered item and the table of fixed items are
    // emptied right after it, before anything reads them.
    clear();
    m_pRemembered = nullptr;
    m_aFixed.fill(nullptr);
    for (int i = 0; i < kFixedCount; ++i) {
        const FixedSpec& spec = kFixed[i];
        auto* item = spec.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(m_aFixed[spec.parent]);
        item->setText(0, QString::fromUtf16(spec.label));
        item->setData(0, kFixedRole, i);
        item->setData(0, kImageRole, spec.image);
        item->setIcon(0, Image(spec.image));
        m_aFixed[i] = item;
    }
    for (QTreeWidgetItem* item : m_aFixed)
        item->setExpanded(true);
    RefillProcedureFlow();
}

// Changes only the pointers and the selection state, not the items: ReleaseDocument has removed
// them before the call, ResetProcedureFlow refills them after it. The handling flag is set to 1
// outright, so a call within a SelectionHandlingOff stretch would end the quiet part early.
void CTreeProcessView::BindDocument(CKSX* document)
{
    m_pRemembered = nullptr;
    m_nCurStyleBun = m_nCurBranch = m_nCurIf = 0;
    m_pDocument = document;
    m_pFlow = document ? document->m_pProcedureFlow.get() : nullptr;
    m_bSelectionHandling = 1;
    m_pEditor = std::make_unique<CFlowEditor>(document, static_cast<CFlowEditor::Tree*>(this)); // no pending cut of the old flow
}

// The first call builds the whole tree, later ones replace only the flow items. Either way the
// root ends up selected quietly, so a caller that wants another view shown has to select an item
// afterwards, as the undo command does.
void CTreeProcessView::ResetProcedureFlow(CKSX* document)
{
    BindDocument(document);
    if (!m_aFixed[kRoot])
        BuildTree();
    else
        RefillProcedureFlow();
}

void CTreeProcessView::RefillProcedureFlow()
{
    QTreeWidgetItem* styleItem = m_aFixed[kStyle];
    if (!styleItem)
        return;
    {
        SelectionHandlingOff off(m_bSelectionHandling);
        qDeleteAll(styleItem->takeChildren());
        // Qt sends no signal when the root is already current, so the remembered item and the ids
        // are also set by hand below.
        setCurrentItem(m_aFixed[kRoot]);
        m_pRemembered = m_aFixed[kRoot];
        UpdateCurrentItem();
        if (!m_pFlow)
            return;
        // The flow needs its item before the next call, because InsertChildItems does nothing for
        // a node without one.
        m_pFlow->m_pTreeItem = styleItem;
        InsertChildItems(m_pFlow);
    }
}

// Text, image number and icon are written together, so kImageRole always tells which icon the item
// shows.
void CTreeProcessView::SetLabel(QTreeWidgetItem* item, const CM0500_StyleItem& node)
{
    const int image = NodeImage(node);
    item->setText(0, NodeLabel(node));
    item->setData(0, kImageRole, image);
    item->setIcon(0, Image(image));
}

// A branch with the comment "A" reads 分岐(A), one without a comment just 分岐. A node of none of the
// three kinds, such as the flow itself, gets the fixed label.
QString CTreeProcessView::NodeLabel(const CM0500_StyleItem& node)
{
    if (const CM0501_StyleBun* s = node.AsStyleBun())
        return s->m_strName.isEmpty() ? QStringLiteral("無題") : s->m_strName;
    if (const CM0503_If* c = node.AsIf())
        return c->m_strName.isEmpty() ? QStringLiteral("無条件") : c->m_strName;
    if (const CM0502_Branch* b = node.AsBranch()) {
        const QString branch = QStringLiteral("分岐");
        return b->m_strComment.isEmpty() ? branch : QStringLiteral("%1(%2)").arg(branch, b->m_strComment);
    }
    return FixedLabel(kStyle);
}

// For a condition two questions pick the image: with contents it is 21 under a branch and 20
// elsewhere, without contents 23 and 22. A condition without a parent counts as not under a
// branch.
int CTreeProcessView::NodeImage(const CM0500_StyleItem& node)
{
    if (const CM0501_StyleBun* s = node.AsStyleBun())
        return s->m_nContents > 0 ? 24 : 25;
    if (const CM0503_If* c = node.AsIf()) {
        const bool underBranch = c->GetParent() && c->GetParent()->GetType() == CM0500_StyleItem::kBranch;
        const bool own = c->m_nContents > 0;
        return own ? (underBranch ? 21 : 20) : (underBranch ? 23 : 22);
    }
    if (node.AsBranch())
        return 19;
    return 3;
}

// Ties both directions: the item holds the node's id, the node holds the item's pointer. The item
// comes back without a parent, so the caller has to add it to the tree.
QTreeWidgetItem* CTreeProcessView::NewFlowItem(CM0500_StyleItem* node)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, kFixedRole, -1);
    item->setData(0, kNodeRole, node->GetItemId());
    SetLabel(item, *node);
    node->m_pTreeItem = item;
    return item;
}

// Works only once the item is in the tree, since Qt ignores setExpanded on an item that belongs to
// no tree widget.
void CTreeProcessView::ApplyTreeState(CM0500_StyleItem* node)
{
    auto* item = static_cast<QTreeWidgetItem*>(node->m_pTreeItem);
    if (!item)
        return;
    const int state = node->m_nTreeItemState;
    // Any stored state other than kExpanded shows as collapsed. The change signal leads to
    // OnExpandChanged, which writes kExpanded or kCollapsed into the node.
    item->setExpanded(state == CM0500_StyleItem::kExpanded);
    node->m_nTreeItemState = state; // the signals above must not change what was stored
}

void CTreeProcessView::InsertChildItems(CM0500_StyleItem* node)
{
    auto* parentItem = static_cast<QTreeWidgetItem*>(node->m_pTreeItem);
    if (!parentItem)
        return;
    // Each child joins its parent before its own children are made. The recursion ends with
    // ApplyTreeState for that child, which needs the item to be in the tree already.
    for (CM0500_StyleItem* child : node->GetChildren()) {
        parentItem->addChild(NewFlowItem(child));
        InsertChildItems(child);
    }
    ApplyTreeState(node);
}

// Adds the node with its whole subtree. Returns null, with nothing changed, when the parent has no
// item to hang it on.
QTreeWidgetItem* CTreeProcessView::InsertFlowItemAt(CM0500_StyleItem* node, CM0500_StyleItem* parent, int index)
{
    if (!node || !parent)
        return nullptr;
    auto* parentItem = static_cast<QTreeWidgetItem*>(parent->m_pTreeItem);
    if (!parentItem)
        return nullptr;
    // If the insertion moves the current item, only the remembered item and ids follow; the frame
    // is not asked to leave its view in the middle of an edit.
    SelectionHandlingOff off(m_bSelectionHandling);
    QTreeWidgetItem* item = NewFlowItem(node);
    // An index out of range is pulled to the nearest end: 5 among two children becomes 2, which
    // appends.
    parentItem->insertChild(std::clamp(index, 0, parentItem->childCount()), item);
    InsertChildItems(node);
    ApplyTreeState(parent);
    return item;
}

QTreeWidgetItem* CTreeProcessView::InsertFlowItemBefore(CM0500_StyleItem* node, CM0500_StyleItem* parent,
                                                        CM0500_StyleItem* reference)
{
    auto* parentItem = parent ? static_cast<QTreeWidgetItem*>(parent->m_pTreeItem) : nullptr;
    auto* refItem = reference ? static_cast<QTreeWidgetItem*>(reference->m_pTreeItem) : nullptr;
    // A reference that is missing or not under this parent leads to index 0, so the node is placed
    // first. indexOfChild gives -1 for a stranger, hence the max below.
    const int index = (parentItem && refItem) ? parentItem->indexOfChild(refItem) : 0;
    return InsertFlowItemAt(node, parent, std::max(index, 0));
}

QTreeWidgetItem* CTreeProcessView::InsertFlowItemAfter(CM0500_StyleItem* node, CM0500_StyleItem* parent,
                                                       CM0500_StyleItem* reference)
{
    auto* parentItem = parent ? static_cast<QTreeWidgetItem*>(parent->m_pTreeItem) : nullptr;
    if (!parentItem)
        return nullptr;
    auto* refItem = reference ? static_cast<QTreeWidgetItem*>(reference->m_pTreeItem) : nullptr;
    // With the reference at 2 the node goes to 3; without a usable reference it is appended,
    // unlike InsertFlowItemBefore, which falls back to the front.
    const int at = refItem ? parentItem->indexOfChild(refItem) : -1;
    return InsertFlowItemAt(node, parent, at < 0 ? parentItem->childCount() : at + 1);
}

QTreeWidgetItem* CTreeProcessView::InsertFlowItemFirst(CM0500_StyleItem* node, CM0500_StyleItem* parent)
{
    return InsertFlowItemAt(node, parent, 0);
}

// Searches the registries for the node whose link equals the pointer and never reads through the
// item itself. The flow root is not found here, only by FindFlowItem; therefore selecting it
// leaves all current ids at 0.
CM0500_StyleItem* CTreeProcessView::RegisteredNodeOf(const QTreeWidgetItem* item) const
{
    if (!m_pFlow || !item)
        return nullptr;
    for (const auto& n : m_pFlow->GetStyleBunRegistry())
        if (n->m_pTreeItem == item)
            return n.get();
    for (const auto& n : m_pFlow->GetBranchRegistry())
        if (n->m_pTreeItem == item)
            return n.get();
    for (const auto& n : m_pFlow->GetIfRegistry())
        if (n->m_pTreeItem == item)
            return n.get();
    return nullptr;
}

CM0500_StyleItem* CTreeProcessView::FindFlowItem(QTreeWidgetItem* item) const
{
    if (m_pFlow && item && item == m_pFlow->m_pTreeItem)
        return m_pFlow;
    return RegisteredNodeOf(item);
}

// Derives the ids from m_pRemembered, so it has to be called after each change of that pointer. At
// most one id is non-zero afterwards; for a fixed item or the flow root all are 0.
void CTreeProcessView::UpdateCurrentItem()
{
    m_nCurStyleBun = m_nCurBranch = m_nCurIf = 0;
    CM0500_StyleItem* node = RegisteredNodeOf(m_pRemembered);
    if (!node)
        return;
    switch (node->GetType()) {
    case CM0500_StyleItem::kStyleBun: m_nCurStyleBun = node->GetItemId(); break;
    case CM0500_StyleItem::kBranch: m_nCurBranch = node->GetItemId(); break;
    case CM0500_StyleItem::kIf: m_nCurIf = node->GetItemId(); break;
    default: break;
    }
}

// The node is looked up by id at each call and no node pointer is held across edits. An id of 0
// means no statement is selected and skips the search.
CM0501_StyleBun* CTreeProcessView::GetCurrentStyleBun() const
{
    CM0500_StyleItem* node = (m_pFlow && m_nCurStyleBun) ? m_pFlow->FindItem(m_nCurStyleBun) : nullptr;
    return node ? node->AsStyleBun() : nullptr;
}

CM0502_Branch* CTreeProcessView::GetCurrentBranch() const
{
    CM0500_StyleItem* node = (m_pFlow && m_nCurBranch) ? m_pFlow->FindItem(m_nCurBranch) : nullptr;
    return node ? node->AsBranch() : nullptr;
}

CM0503_If* CTreeProcessView::GetCurrentIf() const
{
    CM0500_StyleItem* node = (m_pFlow && m_nCurIf) ? m_pFlow->FindItem(m_nCurIf) : nullptr;
    return node ? node->AsIf() : nullptr;
}

// The order of the tests does not matter, since at most one id is set; 0 means that no flow node
// is selected.
int CTreeProcessView::GetCurrentNodeId() const
{
    return m_nCurStyleBun ? m_nCurStyleBun : (m_nCurBranch ? m_nCurBranch : m_nCurIf);
}

void CTreeProcessView::OnCurrentItemChanged(QTreeWidgetItem* current)
{
    // Qt reports no current item while the tree is being emptied; the remembered item is then left
    // to the code doing the emptying.
    if (!current)
        return;
    // In a quiet stretch the remembered item and ids follow the tree, but the frame is not called
    // and its view stays.
    if (!m_bSelectionHandling) {
        m_pRemembered = current;
        UpdateCurrentItem();
        return;
    }
    // Ends the way back after a refused change: the timer below selects the remembered item again,
    // and that must not apply or switch the view a second time.
    if (current == m_pRemembered)
        return;
    // A non-zero result means the shown view stays. m_pRemembered is then left alone, so the
    // commands keep acting on the node of that view even before the highlight has moved back.
    CMainFrame* frame = m_pFrame.data();
    if (frame && frame->ApplyFormView(true) != 0) {
        // Back to the item whose view stays, once the click that moved away has been handled.
        QTimer::singleShot(0, this, [this] {
            if (m_pRemembered && currentItem() != m_pRemembered)
                setCurrentItem(m_pRemembered);
        });
        return;
    }
    // Done before the frame is called, so whatever it asks of the GetCurrent methods is already
    // answered for the new selection.
    m_pRemembered = current;
    UpdateCurrentItem();
    if (frame) {
        frame->SwitchFormView();
        frame->UpdatePaletteVisibility();
        frame->UpdateReplaceDlgVisibility();
    }
}

void CTreeProcessView::OnExpandChanged(QTreeWidgetItem* item, bool expanded)
{
    // Only registered nodes store the state; opening or closing a fixed item, the flow root
    // included, is not recorded.
    if (CM0500_StyleItem* node = RegisteredNodeOf(item))
        node->m_nTreeItemState = expanded ? CM0500_StyleItem::kExpanded : CM0500_StyleItem::kCollapsed;
}

void CTreeProcessView::RelabelNode(int nodeId)
{
    CM0500_StyleItem* node = m_pFlow ? m_pFlow->FindItem(nodeId) : nullptr;
    if (node && node->m_pTreeItem)
        SetLabel(static_cast<QTreeWidgetItem*>(node->m_pTreeItem), *node);
}

// Nodes sharing one definition through the same link show the same name, so all of them are
// relabelled together. A node without a link is relabelled alone, and an unknown id does nothing.
void CTreeProcessView::RelabelDefinitionNodes(int nodeId)
{
    CM0500_StyleItem* node = m_pFlow ? m_pFlow->FindItem(nodeId) : nullptr;
    if (!node)
        return;
    // Links are compared as bare addresses, which lets one lambda serve both registries.
    auto relabel = [this](const auto& registry, const void* link) {
        for (const auto& n : registry) {
            if (n->GetLink() == link && n->m_pTreeItem)
                SetLabel(static_cast<QTreeWidgetItem*>(n->m_pTreeItem), *n);
        }
    };
    if (const CM0501_StyleBun* s = node->AsStyleBun(); s && s->GetLink())
        relabel(m_pFlow->GetStyleBunRegistry(), s->GetLink());
    else if (const CM0503_If* c = node->AsIf(); c && c->GetLink())
        relabel(m_pFlow->GetIfRegistry(), c->GetLink());
    else
        RelabelNode(nodeId);
}

void CTreeProcessView::SelectNodeQueued(int nodeId)
{
    // Captures the id, not the node: by the time the timer fires an edit may have removed it, and
    // the lookup then finds nothing to select. With this view as context, the call is dropped if
    // the view is destroyed first.
    QTimer::singleShot(0, this, [this, nodeId] {
        CM0500_StyleItem* node = m_pFlow ? m_pFlow->FindItem(nodeId) : nullptr;
        if (node && node->m_pTreeItem)
            setCurrentItem(static_cast<QTreeWidgetItem*>(node->m_pTreeItem));
    });
}

void CTreeProcessView::SelectFixedQueued(FixedItem which)
{
    QTimer::singleShot(0, this, [this, which] {
        if (QTreeWidgetItem* item = GetFixedItem(which))
            setCurrentItem(item);
    });
}

bool CTreeProcessView::HandlesCommand(int id) const { return CFlowEditor::IsFlowCommand(id); }

// Null for a fixed item and also for the flow root, so callers that accept the root have to ask
// IsFlowRootSelected as well.
CM0500_StyleItem* CTreeProcessView::GetTarget() const
{
    if (CM0501_StyleBun* node = GetCurrentStyleBun())
        return node;
    if (CM0502_Branch* node = GetCurrentBranch())
        return node;
    return GetCurrentIf();
}

// Compares the remembered item, not the highlighted one: during a refused change the highlight may
// briefly be elsewhere.
bool CTreeProcessView::IsFlowRootSelected() const { return m_pFlow && m_pRemembered && m_pRemembered == m_aFixed[kStyle]; }

// Leaves checked as the caller set it; flow commands have no checked state here.
bool CTreeProcessView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    return m_pEditor && m_pEditor->IsCommandEnabled(id, GetTarget(), IsFlowRootSelected());
}

void CTreeProcessView::OnCommand(int id)
{
    bool checked = false;
    // Asked again here, so a command that arrives while it is disabled has no effect.
    if (!IsCommandEnabled(id, checked))
        return;
    CFlowEditor& editor = *m_pEditor;
    CM0500_StyleItem* target = GetTarget();
    // Copy and paste also take the flow root, for which target is null. Insert gets target and the
    // root flag separately.
    CM0500_StyleItem* subject = IsFlowRootSelected() ? m_pFlow : target;
    switch (id) {
    case CFlowEditor::kUndo:
        // The undo replaces the flow the shown view belongs to: its unapplied edits get the
        // leave-view question first. Applied edits are the newest change, which the one-level
        // undo cannot take back, so the undo is then no longer available (Undo refuses).
        if (CMainFrame* frame = m_pFrame.data(); frame && frame->ApplyFormView(true) != 0)
            break; // キャンセル, or the edits could not be applied
        if (CFormViewBase* view = m_pFrame ? m_pFrame->GetFormView() : nullptr)
            view->SetModified(false); // いいえ: dropped, not asked about again
        if (editor.Undo() == 0) {
            // BindDocument replaces m_pEditor, so the editor reference above is dead after this
            // call and must not be used again in this method.
            ResetProcedureFlow(m_pDocument);
            // Reads m_pFlow after the reset and so selects the root of the flow that is bound now.
            // The reset itself left the old view showing.
            SelectAfterEdit(m_pFlow);
        }
        break;
    case CFlowEditor::kCut: editor.Cut(target); break;
    case CFlowEditor::kCopy: editor.Copy(subject); break;
    case CFlowEditor::kPaste: SelectAfterEdit(editor.Paste(subject)); break;
    case CFlowEditor::kShortcut: SelectAfterEdit(editor.CreateShortcut(target)); break;
    case CFlowEditor::kDelete: SelectAfterEdit(editor.Delete(target)); break;
    case CFlowEditor::kMoveUp:
    case CFlowEditor::kMoveDown:
        // The move only changes the node's place, so its item is selected without applying or
        // switching the view.
        if (editor.Move(target, id == CFlowEditor::kMoveUp))
            SelectQuietly(target);
        break;
    default: SelectAfterEdit(editor.Insert(id, target, IsFlowRootSelected())); break;
    }
    if (CMainFrame* frame = m_pFrame.data())
        frame->UpdateCommands();
}

// Returns 0 when the split was made and 1 when it was refused or no document editor exists. After
// a split the view follows the current item if it belongs to the flow, otherwise the flow root.
int CTreeProcessView::SplitStyleBun(CM0501_StyleBun* node, bool branch, CFlowEditor::SplitAt at,
                                    const CFlowEditor::SplitPieces& pieces)
{
    if (!m_pEditor || m_pEditor->SplitStyleBun(node, branch, at, pieces) != 0)
        return 1;
    // The statement's item went: the view follows the item the tree chose instead.
    SelectAfterEdit(FindFlowItem(currentItem()) ? FindFlowItem(currentItem()) : m_pFlow);
    if (CMainFrame* frame = m_pFrame.data())
        frame->UpdateCommands();
    return 0;
}

// ---- the items of an edit ----

void CTreeProcessView::ItemInserted(CM05_ProcedureFlow::Where where, CM0500_StyleItem* node, CM0500_StyleItem* parent,
                                   CM0500_StyleItem* reference)
{
    // The reference counts only for kBefore and kAfter; kFirst ignores it.
    switch (where) {
    case CM05_ProcedureFlow::kBefore: InsertFlowItemBefore(node, parent, reference); break;
    case CM05_ProcedureFlow::kAfter: InsertFlowItemAfter(node, parent, reference); break;
    case CM05_ProcedureFlow::kFirst: InsertFlowItemFirst(node, parent); break;
    }
}

// Clears the links of the whole subtree, because deleting an item in Qt deletes the items below it
// too.
void CTreeProcessView::ForgetItems(CM0500_StyleItem* node)
{
    node->m_pTreeItem = nullptr;
    for (CM0500_StyleItem* child : node->GetChildren())
        ForgetItems(child);
}

// Has to be called while the node still has its children, since ForgetItems reaches their links
// through them.
void CTreeProcessView::ItemRemoving(CM0500_StyleItem* node)
{
    // Read before ForgetItems, which clears this very link.
    auto* item = static_cast<QTreeWidgetItem*>(node->m_pTreeItem);
    ForgetItems(node);
    if (!item)
        return;
    SelectionHandlingOff off(m_bSelectionHandling);
    // A remembered item inside the subtree is dropped first: deleting it can make Qt choose a new
    // current item, and no pointer to a deleted one may be left by then.
    if (m_pRemembered && (m_pRemembered == item || IsAncestorItem(item, m_pRemembered)))
        m_pRemembered = nullptr;
    delete item;
    // Takes over whatever item Qt chose. The view is not switched here; that is left to the
    // selection made after the edit.
    m_pRemembered = currentItem();
    UpdateCurrentItem();
}

// Lets the shown view drop its edits when its node is in the part that leaves, so that the next
// change of selection does not ask about them. The shown node is looked up in the flow, so the
// call has to come before the node is taken out.
void CTreeProcessView::NodeLeaving(CM0500_StyleItem* node)
{
    CMainFrame* frame = m_pFrame.data();
    CFormViewBase* view = frame ? frame->GetFormView() : nullptr;
    if (!view || !m_pFlow || !node)
        return;
    const EFormView kind = view->Kind();
    // Only these three kinds of view are checked against a flow node; any other view keeps its
    // modified mark.
    if (kind != EFormView::V51 && kind != EFormView::V52 && kind != EFormView::V53)
        return;
    CM0500_StyleItem* shown = m_pFlow->FindItem(view->FlowNodeId());
    if (node == m_pFlow || (shown && node->Contains(shown)))
        view->SetModified(false); // its edits belong to a node that goes
}

// Selects the node's item and makes sure the view follows, whether or not Qt sees a change. Does
// nothing for a null node or one without an item, so the result of a refused edit can be passed
// straight in.
void CTreeProcessView::SelectAfterEdit(CM0500_StyleItem* node)
{
    if (!node)
        return;
    auto* item = static_cast<QTreeWidgetItem*>(node->m_pTreeItem);
    if (!item)
        return;
    // Items the edit inserted after the selection moved may have pushed it out of sight.
    const QPersistentModelIndex index = indexFromItem(item);
    // When the item is not current, setCurrentItem sends the signal and OnCurrentItemChanged does
    // the rest. When it already is, no signal comes, so the other path repeats the bookkeeping and
    // the view switch by hand.
    if (currentItem() != item) {
        if (m_pRemembered == item)
            m_pRemembered = nullptr; // it became current quietly: switch the view all the same
        setCurrentItem(item);
    } else {
        m_pRemembered = item;
        UpdateCurrentItem();
        if (CMainFrame* frame = m_pFrame.data()) {
            frame->SwitchFormView();
            frame->UpdatePaletteVisibility();
            frame->UpdateReplaceDlgVisibility();
        }
    }
    // Switching the view can run other code that removes the item; the persistent index turns
    // invalid then, whereas the item pointer would not show it.
    if (index.isValid())
        scrollTo(index);
}

// Moves the highlight and the remembered item but leaves the frame's view alone, for edits after
// which the shown node is still the same.
void CTreeProcessView::SelectQuietly(CM0500_StyleItem* node)
{
    auto* item = node ? static_cast<QTreeWidgetItem*>(node->m_pTreeItem) : nullptr;
    if (!item)
        return;
    SelectionHandlingOff off(m_bSelectionHandling);
    setCurrentItem(item);
}

// Climbs until the parent is the root: a statement nested three levels below kStyle gives the
// kStyle item, and kStyle gives itself. The root and a null item give null.
QTreeWidgetItem* CTreeProcessView::GetTopLevelItem(QTreeWidgetItem* item) const
{
    while (item && item->parent() && item->parent() != m_aFixed[kRoot])
        item = item->parent();
    return (item && item->parent() == m_aFixed[kRoot]) ? item : nullptr;
}

// ---- drag and drop ----

void CTreeProcessView::mousePressEvent(QMouseEvent* event)
{
    // A left press on a flow item is only noted, so that starting a drag does not switch the view.
    // A press left of the item's rectangle, where the expand arrow is, goes to Qt, as do presses
    // on fixed items.
    const QPoint position = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(position);
    // Selects the item first, so the context menu that follows acts on the item under the mouse.
    if (event->button() == Qt::RightButton) {
        if (item)
            setCurrentItem(item);
    } else if (event->button() == Qt::LeftButton && item && item != m_aFixed[kStyle] &&
               GetTopLevelItem(item) == m_aFixed[kStyle] && position.x() >= visualItemRect(item).left()) {
        // A flow item: selected at the release, unless the press starts a drag.
        m_pressIndex = indexFromItem(item);
        m_pressPos = position;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CTreeProcessView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // The distance is the sum of both directions: with a start distance of 10, a move by 4 and 6
    // pixels begins the drag.
    if (m_pressIndex.isValid() && !m_bDragging &&
        (position - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
    // Also reached when StartDrag declined; the press then stays pending and can still end as a
    // click.
    if (!m_bDragging) {
        if (!m_pressIndex.isValid()) // a pending press selects nothing while the mouse moves
            QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (QWidget* image = m_pDragImage.data()) {
        // Global coordinates are needed because the image is a window of its own; half its size is
        // taken off to centre it on the cursor.
        image->move(viewport()->mapToGlobal(position) - QPoint(image->width() / 2, image->height() / 2));
        image->raise();
    }
    QTreeWidgetItem* over = itemAt(position);
    const QPersistentModelIndex index = over ? QPersistentModelIndex(indexFromItem(over)) : QPersistentModelIndex();
    // Repaints only when another item comes under the cursor; paintEvent reads m_dropIndex to draw
    // the highlight.
    if (index != m_dropIndex) {
        m_dropIndex = index;
        viewport()->update();
    }
    event->accept();
}

void CTreeProcessView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || (!m_pressIndex.isValid() && !m_bDragging)) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // Resolved before the index is cleared; null if the item was removed while the button was
    // down.
    QTreeWidgetItem* pressed = itemFromIndex(m_pressIndex);
    m_pressIndex = QPersistentModelIndex();
    if (!m_bDragging) {
        // No drag: the click the press began, with the item view's own handling.
        if (pressed) {
            // Replays the held-back press at its original position, so Qt sees a complete click
            // and selects the item, which leads to OnCurrentItemChanged.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPos), event->globalPosition(), Qt::LeftButton,
                              Qt::LeftButton, event->modifiers());
            QTreeWidget::mousePressEvent(&press);
        }
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag ends before the drop is carried out, so the mouse is released before any message
    // box opens. EndDrag leaves m_nDragNode alone because Drop still needs it.
    EndDrag();
    Drop(event->position().toPoint(), event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

void CTreeProcessView::StartDrag()
{
    QTreeWidgetItem* item = itemFromIndex(m_pressIndex);
    CM0500_StyleItem* node = FindFlowItem(item);
    // The flow root and items without a node cannot be dragged; the caller sees this from
    // m_bDragging staying false.
    if (!item || !node || node == m_pFlow)
        return;
    m_bDragging = true;
    m_nDragNode = node->GetItemId();
    // The item's image and text, following the cursor.
    auto* image = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint);
    image->setObjectName(QStringLiteral("dragImage"));
    // The image sits under the cursor and would otherwise take the mouse events meant for the
    // tree.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(image);
    layout->setContentsMargins(2, 1, 2, 1);
    auto* icon = new QLabel(image);
    icon->setPixmap(item->icon(0).pixmap(iconSize()));
    auto* text = new QLabel(item->text(0), image);
    layout->addWidget(icon);
    layout->addWidget(text);
    image->adjustSize();
    image->move(viewport()->mapToGlobal(m_pressPos) - QPoint(image->width() / 2, image->height() / 2));
    image->show();
    m_pDragImage = image;
    // Keeps moves and the release coming while the cursor is outside the viewport; EndDrag has to
    // give the mouse back.
    viewport()->grabMouse();
}

void CTreeProcessView::EndDrag()
{
    m_bDragging = false;
    viewport()->releaseMouse();
    // Hidden now: a refusal box follows at once, and its event loop would keep painting an image
    // that is only deleted later.
    if (QWidget* image = m_pDragImage.data()) {
        image->hide();
        image->deleteLater();
    }
    m_pDragImage = nullptr;
    m_dropIndex = QPersistentModelIndex();
    viewport()->update();
}

// The target is null over empty space or a fixed item, while the flow root counts as a target; the
// editor decides what to do with each.
void CTreeProcessView::Drop(const QPoint& position, bool copy)
{
    CM0500_StyleItem* node = m_pFlow ? m_pFlow->FindItem(m_nDragNode) : nullptr;
    m_nDragNode = 0;
    if (!node || !m_pEditor)
        return;
    CM0500_StyleItem* target = FindFlowItem(itemAt(position));
    if (copy) {
        SelectAfterEdit(m_pEditor->DropCopy(node, target));
    } else {
        // The shown view stays with its node, wherever that goes.
        const int shownId = GetCurrentNodeId();
        // The id was taken before the move because removing the item changes the current ids. An
        // id of 0 means no flow node was selected, so there is nothing to return to.
        if (m_pEditor->DropMove(node, target) && shownId != 0)
            SelectQuietly(m_pFlow->FindItem(shownId));
    }
    if (CMainFrame* frame = m_pFrame.data())
        frame->UpdateCommands();
}

void CTreeProcessView::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // Null when no drag is running or the cursor is over no item; then only the normal tree is
    // painted.
    QTreeWidgetItem* over = m_bDragging ? itemFromIndex(m_dropIndex) : nullptr;
    if (!over)
        return;
    // The drop highlight and the insertion line below the item.
    QPainter painter(viewport());
    const QRect rect = visualItemRect(over);
    QColor fill = palette().highlight().color();
    // 80 of 255 is about a third opaque, so the label already painted below stays readable.
    fill.setAlpha(80);
    painter.fillRect(rect, fill);
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CTreeProcessView::contextMenuEvent(QContextMenuEvent* event)
{
    // The frame supplies the menu; Qt's own handling is used only when there is no frame.
    if (CMainFrame* frame = m_pFrame.data()) {
        frame->ShowContextMenu(event->globalPos());
        event->accept();
        return;
    }
    QTreeWidget::contextMenuEvent(event);
}

void CTreeProcessView::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    if (CMainFrame* frame = m_pFrame.data())
        frame->SetPaletteInsertTarget(1);
}
