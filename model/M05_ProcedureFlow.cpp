/*
 * Owns the nodes of a procedure flow and keeps the tree, the node lists and the links to
 * definitions in step. The nodes are owned by three flat lists, one for each kind, while the tree
 * holds plain pointers in the parents' children. Inserting therefore registers a node and then
 * places it, and deleting takes it out of its parent and then erases it from its list. A node
 * refers to its definition by pointer and by id: a positive m_nContents marks it as the
 * definition's own node, a positive m_nLinkTo as a shortcut. The Resolve methods turn ids read
 * from a document into pointers, and UpdateLinkIds refreshes the ids from the pointers.
 */
#include "model/M05_ProcedureFlow.h"

#include "core/TraceLog.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M07_IfDefinitions.h"
#include "platform/XmlElement.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
// The first definition of each id with its list position, so binding need not walk the list
// once per node.
template <class TDef>
struct DefinitionIndex {
    QHash<int, std::pair<int, TDef*>> first;
    int count = 0;
    void Add(TDef* definition)
    {
        // A later definition with the same id is not findable, but it still raises count, so the
        // stored numbers remain list positions. Ids 5, 5, 8 give 5 -> 0 and 8 -> 2.
        if (!first.contains(definition->GetId()))
            first.insert(definition->GetId(), {count, definition});
        ++count;
    }
    std::pair<int, TDef*> Find(int id) const
    {
        // An id of 0 or below names nothing, and position -1 always comes with a null pointer;
        // callers test the pointer.
        return id > 0 ? first.value(id, {-1, nullptr}) : std::pair<int, TDef*> {-1, nullptr};
    }
};

// The number after base at the start of a name's rest: its leading digits, 0 without any.
int NumberAfter(const QString& name, const QString& base)
{
    // For "A_copy12b" and base "A_copy" this gives 12. The test below 128 keeps out other scripts'
    // digits, which isDigit accepts but the subtraction of '0' would turn into wrong values. The
    // cap is one below the largest int, so the caller can still add 1 without overflow.
    long long n = 0;
    for (qsizetype i = base.size(); i < name.size() && name[i].isDigit() && name[i].unicode() < 128; ++i)
        n = std::min<long long>(n * 10 + (name[i].unicode() - '0'), std::numeric_limits<int>::max() - 1);
    return int(n);
}

// Returns -1 if no own node's name starts with base, otherwise the highest number found. The base
// alone counts as 0, and so does a rest without leading digits: "A_copyB" gives 0 for "A_copy".
// Shortcuts are passed over.
template <class TNode>
int MaxNameNo(const std::vector<std::unique_ptr<TNode>>& registry, const QString& base)
{
    int highest = -1;
    for (const auto& node : registry) {
        if (node->m_nContents <= 0)
            continue;
        if (node->m_strName == base)
            highest = std::max(highest, 0);
        else if (node->m_strName.size() > base.size() && node->m_strName.startsWith(base))
            highest = std::max(highest, NumberAfter(node->m_strName, base));
    }
    return highest;
}

// The node is left out by address, not by name, so it does not count as its own duplicate.
// Shortcuts do not count either, since a shortcut may carry the name of its own node.
template <class TNode>
bool IsDuplicateName(const std::vector<std::unique_ptr<TNode>>& registry, const TNode& node)
{
    return std::any_of(registry.begin(), registry.end(), [&](const auto& other) {
        return other.get() != &node && other->m_nContents > 0 && other->m_strName == node.m_strName;
    });
}

// Binds one node: the first definition in list order whose id the node names, as its own
// ("contents") or as a shortcut ("linkto"). A definition that already has its own node is
// copied for a second claimant; a node naming nothing gets a new definition.
template <class TNode, class TDef, class MakeNew, class MakeCopy>
void Bind(TNode& node, DefinitionIndex<TDef>& index, QSet<const TDef*>& claimed, MakeNew makeNew, MakeCopy makeCopy)
{
    const auto own = node.m_nContents > 0 ? index.Find(node.m_nContents) : std::pair<int, TDef*> {-1, nullptr};
    const auto shared = node.m_nLinkTo > 0 ? index.Find(node.m_nLinkTo) : std::pair<int, TDef*> {-1, nullptr};
    // When both ids are found, the definition earlier in the list decides. Contents at position 4
    // and linkto at position 1 make a shortcut; contents at 1 and linkto at 4 make an own node.
    // Equal positions make an own node.
    if (own.second && (!shared.second || own.first <= shared.first)) {
        TDef* definition = own.second;
        // A definition has one own node at most. The first claimant keeps it, later ones get a
        // copy, and the copy is indexed so that nodes bound afterwards can find it by its id.
        if (claimed.contains(definition)) {
            definition = makeCopy(*definition);
            index.Add(definition);
        }
        node.SetLink(definition, false);
        claimed.insert(definition);
    } else if (shared.second) {
        // A shortcut claims nothing, so the definition stays free for an own node that comes
        // later.
        node.SetLink(shared.second, true);
    } else if (!node.m_pLink) {
        // Reached when neither id finds a definition, which includes ids missing from the list. A
        // node that already has a link keeps it.
        TDef* definition = makeNew();
        index.Add(definition);
        node.SetLink(definition, false);
        claimed.insert(definition);
    }
}

// Collects the definitions that have an own node. The excepted node must not count, or binding it
// again would find its own claim and make a needless copy; null excepts nobody.
template <class TNode, class TDef>
QSet<const TDef*> ClaimedBy(const std::vector<std::unique_ptr<TNode>>& registry, const TNode* except)
{
    QSet<const TDef*> claimed;
    for (const auto& node : registry)
        if (node.get() != except && node->m_pLink && node->m_nContents > 0)
            claimed.insert(node->m_pLink);
    return claimed;
}

// Erasing deletes the node, since the list owns it. A node that is not in the list is left alone.
template <class TNode>
void EraseNode(std::vector<std::unique_ptr<TNode>>& registry, const TNode* node)
{
    const auto it = std::find_if(registry.begin(), registry.end(), [&](const auto& p) { return p.get() == node; });
    if (it != registry.end())
        registry.erase(it);
}
} // namespace

// The root cannot name itself as its flow while the base is being built, so the pointer is set
// here. The root itself is in none of the node lists.
CM05_ProcedureFlow::CM05_ProcedureFlow(CKSX* document) : CM0500_StyleItem(nullptr, kRoot), m_pDocument(document)
{
    m_pFlow = this;
}

CM05_ProcedureFlow::~CM05_ProcedureFlow() { Clear(); }

// The document and its definition set must exist when this is called; neither pointer is checked.
CM06_StyleDefinitions& CM05_ProcedureFlow::StyleDefinitions() const { return *m_pDocument->m_pStyleDefinitions; }

CM07_IfDefinitions& CM05_ProcedureFlow::IfDefinitions() const { return *m_pDocument->m_pIfDefinitions; }

int CM05_ProcedureFlow::OpenKSX(const CXmlElement& node, bool treeState)
{
    ZWT_TRACE("CM05_ProcedureFlow::OpenKSX");
    ReadTreeState(node, treeState);
    if (OpenChildren(node, nullptr, treeState) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CM05_ProcedureFlow::Save(CXmlElement& element, bool treeState) const
{
    WriteTreeState(element, treeState);
    return SaveChildren(element, treeState);
}

void CM05_ProcedureFlow::Adopt(CM0500_StyleItem& node)
{
    // A node made for another flow (a paste) takes an item id of this one.
    if (node.m_pFlow != this || node.m_nItemId == 0) {
        node.m_pFlow = this;
        node.TakeItemId();
    }
}

// Takes ownership and gives back a plain pointer that stays valid while the list grows. The node
// is not put into the tree here; that is the job of Place or of the caller.
CM0501_StyleBun* CM05_ProcedureFlow::AddStyleBun(std::unique_ptr<CM0501_StyleBun> node)
{
    Adopt(*node);
    m_aStyleBun.push_back(std::move(node));
    return m_aStyleBun.back().get();
}

CM0502_Branch* CM05_ProcedureFlow::AddBranch(std::unique_ptr<CM0502_Branch> node)
{
    Adopt(*node);
    m_aBranch.push_back(std::move(node));
    return m_aBranch.back().get();
}

CM0503_If* CM05_ProcedureFlow::AddIf(std::unique_ptr<CM0503_If> node)
{
    Adopt(*node);
    m_aIf.push_back(std::move(node));
    return m_aIf.back().get();
}

// Works from the type alone, so an insertion can be refused before a node or definition is
// created. Otherwise a refused node would stay registered without a place in the tree.
bool CM05_ProcedureFlow::CanPlace(const CM0500_StyleItem* parent, short type, Where where,
                                  const CM0500_StyleItem* reference)
{
    if (!parent || !CanHold(parent->m_nType, type))
        return false;
    switch (where) {
    case kFirst:
        return true;
    case kAfter:
        // A null reference is accepted for kAfter, which the code uses for the first child of a
        // new node. A reference that is given must be a child of this parent.
        return !reference || parent->IndexOf(reference) >= 0;
    case kBefore:
        return parent->IndexOf(reference) >= 0;
    }
    return false;
}

bool CM05_ProcedureFlow::Place(CM0500_StyleItem* parent, CM0500_StyleItem* node, Where where,
                               CM0500_StyleItem* reference)
{
    switch (where) {
    case kBefore:
        return parent->InsertBefore(node, reference);
    case kAfter:
        return parent->InsertAfter(node, reference);
    case kFirst:
        return parent->InsertFirst(node);
    }
    return false;
}

// Does not check the place: the caller has either asked CanPlace or inserts into a node it has
// just made. The definition is created and linked before the node is registered.
CM0501_StyleBun* CM05_ProcedureFlow::NewStyleBun(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference)
{
    auto node = std::make_unique<CM0501_StyleBun>(this, parent);
    node->SetLink(StyleDefinitions().CreateStyleBun(), false);
    CM0501_StyleBun* added = AddStyleBun(std::move(node));
    Place(parent, added, where, reference);
    return added;
}

CM0503_If* CM05_ProcedureFlow::NewIf(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference)
{
    auto node = std::make_unique<CM0503_If>(this, parent);
    node->SetLink(IfDefinitions().CreateIf(), false);
    CM0503_If* added = AddIf(std::move(node));
    Place(parent, added, where, reference);
    // A new condition starts with one statement below it. MoveItem keeps up the same rule when the
    // last statement is dragged out.
    NewStyleBun(added, kAfter, nullptr);
    return added;
}

CM0501_StyleBun* CM05_ProcedureFlow::InsertStyleBun(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference)
{
    return CanPlace(parent, kStyleBun, where, reference) ? NewStyleBun(parent, where, reference) : nullptr;
}

CM0503_If* CM05_ProcedureFlow::InsertIf(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference)
{
    return CanPlace(parent, kIf, where, reference) ? NewIf(parent, where, reference) : nullptr;
}

CM0502_Branch* CM05_ProcedureFlow::InsertBranch(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference)
{
    if (!CanPlace(parent, kBranch, where, reference))
        return nullptr;
    CM0502_Branch* branch = AddBranch(std::make_unique<CM0502_Branch>(this, parent));
    Place(parent, branch, where, reference);
    // A new branch starts with two conditions, and through NewIf each of them brings its own
    // definition and statement.
    NewIf(branch, kAfter, nullptr);
    NewIf(branch, kAfter, nullptr);
    return branch;
}

CM0501_StyleBun* CM05_ProcedureFlow::CreateStyleBunShortcut(CM0500_StyleItem* parent, const CM0501_StyleBun& source,
                                                            CM0500_StyleItem* reference)
{
    if (!CanPlace(parent, kStyleBun, kAfter, reference))
        return nullptr;
    // The true argument asks for a shortcut of the source, so no definition is created here.
    CM0501_StyleBun* copy = AddStyleBun(std::make_unique<CM0501_StyleBun>(source, parent, true));
    Place(parent, copy, kAfter, reference);
    return copy;
}

CM0503_If* CM05_ProcedureFlow::CreateIfShortcut(CM0500_StyleItem* parent, const CM0503_If& source,
                                                 CM0500_StyleItem* reference)
{
    // A copy placed inside its own source would grow the subtree it is being copied from.
    if (!CanPlace(parent, kIf, kAfter, reference) || source.Contains(parent))
        return nullptr;
    // The condition is registered and placed first, and its children are then added below it. They
    // become shortcuts as well, so the whole subtree shares the source's definitions.
    CM0503_If* copy = AddIf(std::make_unique<CM0503_If>(source, parent, true));
    Place(parent, copy, kAfter, reference);
    CopyShortcutChildren(copy, source);
    return copy;
}

CM0502_Branch* CM05_ProcedureFlow::CreateBranchShortcut(CM0500_StyleItem* parent, const CM0502_Branch& source,
                                                        CM0500_StyleItem* reference)
{
    if (!CanPlace(parent, kBranch, kAfter, reference) || source.Contains(parent))
        return nullptr;
    // A branch has no definition to share, so the copy is a new branch, and the sharing takes
    // place in the conditions and statements below it.
    CM0502_Branch* copy = AddBranch(std::make_unique<CM0502_Branch>(this, parent));
    Place(parent, copy, kAfter, reference);
    CopyShortcutChildren(copy, source);
    return copy;
}

// Calls the Create...Shortcut methods, which call this one again for nested nodes, so the copying
// goes down to the leaves.
void CM05_ProcedureFlow::CopyShortcutChildren(CM0500_StyleItem* copy, const CM0500_StyleItem& source)
{
    // Passing the last copy as the reference keeps the source's order: children S1, S2 give S1',
    // then S2' after S1'. A child that is refused leaves previous unchanged, so the next one
    // follows the last copy made.
    CM0500_StyleItem* previous = nullptr;
    for (const CM0500_StyleItem* child : source.GetChildren()) {
        CM0500_StyleItem* made = nullptr;
        switch (child->m_nType) {
        case kStyleBun:
            made = CreateStyleBunShortcut(copy, *static_cast<const CM0501_StyleBun*>(child), previous);
            break;
        case kBranch:
            made = CreateBranchShortcut(copy, *static_cast<const CM0502_Branch*>(child), previous);
            break;
        case kIf:
            made = CreateIfShortcut(copy, *static_cast<const CM0503_If*>(child), previous);
            break;
        }
        if (made)
            previous = made;
    }
}

bool CM05_ProcedureFlow::MoveItem(CM0500_StyleItem* node, CM0500_StyleItem* target)
{
    // The root and nodes without a parent cannot be moved, and a target inside the moved subtree
    // is refused, because the subtree would end up hanging below itself.
    if (!node || !target || node == this || !node->m_pParent || node->Contains(target))
        return false;
    // Dropping on the root means the front of the flow; dropping on another node means the place
    // after it, under the same parent.
    CM0500_StyleItem* parent = target == this ? this : target->m_pParent;
    if (!parent || !parent->CanHold(*node))
        return false;
    CM0500_StyleItem* oldParent = node->m_pParent;
    // The last statement of a condition is replaced before it leaves: children {S1} become {S1,
    // new} and then {new}. The new statement goes in while S1 is still there to serve as the
    // reference.
    if (node->m_nType == kStyleBun && oldParent->m_nType == kIf && oldParent->GetChildren().size() == 1)
        NewStyleBun(oldParent, kAfter, node);
    oldParent->RemoveChild(node);
    return target == this ? parent->InsertFirst(node) : parent->InsertAfter(node, target);
}

// Appends to list without clearing it, children before their parent. The given node itself is
// included, and shortcuts are left out.
void CM05_ProcedureFlow::GetContentsStyleBunList(CM0500_StyleItem* subtree, std::vector<CM0501_StyleBun*>& list) const
{
    for (CM0500_StyleItem* child : subtree->GetChildren())
        GetContentsStyleBunList(child, list);
    if (subtree->m_nType == kStyleBun && static_cast<CM0501_StyleBun*>(subtree)->m_nContents > 0)
        list.push_back(static_cast<CM0501_StyleBun*>(subtree));
}

void CM05_ProcedureFlow::GetContentsIfList(CM0500_StyleItem* subtree, std::vector<CM0503_If*>& list) const
{
    for (CM0500_StyleItem* child : subtree->GetChildren())
        GetContentsIfList(child, list);
    if (subtree->m_nType == kIf && static_cast<CM0503_If*>(subtree)->m_nContents > 0)
        list.push_back(static_cast<CM0503_If*>(subtree));
}

// Matches by id and not by pointer, so the ids have to be current. The whole registry is searched,
// wherever the shortcuts stand in the tree. A node that is itself a shortcut gives an empty
// result.
void CM05_ProcedureFlow::GetShortcutStyleBunList(const CM0501_StyleBun& node, std::vector<CM0501_StyleBun*>& list) const
{
    if (node.m_nContents <= 0)
        return;
    for (const auto& other : m_aStyleBun)
        if (other->m_nLinkTo > 0 && other->m_nLinkTo == node.m_nContents)
            list.push_back(other.get());
}

void CM05_ProcedureFlow::GetShortcutIfList(const CM0503_If& node, std::vector<CM0503_If*>& list) const
{
    if (node.m_nContents <= 0)
        return;
    for (const auto& other : m_aIf)
        if (other->m_nLinkTo > 0 && other->m_nLinkTo == node.m_nContents)
            list.push_back(other.get());
}

bool CM05_ProcedureFlow::IsDuplicateStyleBunName(const CM0501_StyleBun& node) const
{
    return IsDuplicateName(m_aStyleBun, node);
}

bool CM05_ProcedureFlow::IsDuplicateIfName(const CM0503_If& node) const { return IsDuplicateName(m_aIf, node); }

int CM05_ProcedureFlow::GetMaxStyleBunNameNo(const QString& base) const { return MaxNameNo(m_aStyleBun, base); }

int CM05_ProcedureFlow::GetMaxIfNameNo(const QString& base) const { return MaxNameNo(m_aIf, base); }

// Compares pointers, so own nodes and shortcuts both count as use, and nodes that are not bound
// yet do not.
bool CM05_ProcedureFlow::IsStyleBunUsed(const CM0602_StyleBun& definition) const
{
    return std::any_of(m_aStyleBun.begin(), m_aStyleBun.end(), [&](const auto& n) { return n->m_pLink == &definition; });
}

bool CM05_ProcedureFlow::IsIfUsed(const CM0701_If& definition) const
{
    return std::any_of(m_aIf.begin(), m_aIf.end(), [&](const auto& n) { return n->m_pLink == &definition; });
}

// The suffix of the definition set's copy object goes before the one from the settings. The
// pointers are checked one by one, so a flow without a document falls back to the settings.
QString CM05_ProcedureFlow::GetCopySuffix() const
{
    if (m_pDocument && m_pDocument->m_pStyleDefinitions && m_pDocument->m_pStyleDefinitions->m_pCopy)
        return m_pDocument->m_pStyleDefinitions->m_pCopy->m_strSuffix;
    return Settings().GetCopySuffix();
}

namespace {
// Adds the definitions in list order, since Bind compares positions and the first of two equal ids
// must win.
DefinitionIndex<CM0602_StyleBun> IndexDefinitions(const CM06_StyleDefinitions& definitions)
{
    DefinitionIndex<CM0602_StyleBun> index;
    for (int i = 0; i < definitions.GetStyleBunCount(); ++i)
        index.Add(definitions.GetStyleBun(i));
    return index;
}

DefinitionIndex<CM0701_If> IndexDefinitions(const CM07_IfDefinitions& definitions)
{
    DefinitionIndex<CM0701_If> index;
    for (int i = 0; i < definitions.GetIfCount(); ++i)
        index.Add(definitions.GetIf(i));
    return index;
}
} // namespace

// Binds a single node and builds the index and the claims anew for it. For many nodes
// ResolveAllStyleBuns or ResolveUnbound does this work once.
void CM05_ProcedureFlow::ResolveStyleBunLink(CM0501_StyleBun& node)
{
    auto index = IndexDefinitions(StyleDefinitions());
    auto claimed = ClaimedBy<CM0501_StyleBun, CM0602_StyleBun>(m_aStyleBun, &node);
    CM06_StyleDefinitions& definitions = StyleDefinitions();
    // The new or copied definition is created in the document's own set, so the node holds a plain
    // pointer to something the set owns.
    Bind(node, index, claimed, [&] { return definitions.CreateStyleBun(); },
         [&](const CM0602_StyleBun& source) { return definitions.CreateStyleBun(&source); });
}

void CM05_ProcedureFlow::ResolveIfLink(CM0503_If& node)
{
    auto index = IndexDefinitions(IfDefinitions());
    auto claimed = ClaimedBy<CM0503_If, CM0701_If>(m_aIf, &node);
    CM07_IfDefinitions& definitions = IfDefinitions();
    Bind(node, index, claimed, [&] { return definitions.CreateIf(); },
         [&](const CM0701_If& source) { return definitions.AddIf(std::make_unique<CM0701_If>(&definitions, source, 0)); });
}

void CM05_ProcedureFlow::ResolveAllStyleBuns()
{
    CM06_StyleDefinitions& definitions = StyleDefinitions();
    auto index = IndexDefinitions(definitions);
    // The claims start empty, so bound nodes are resolved again too and registry order decides. If
    // two nodes both name contents 3, the first gets definition 3 and the second a copy.
    QSet<const CM0602_StyleBun*> claimed;
    for (const auto& node : m_aStyleBun)
        Bind(*node, index, claimed, [&] { return definitions.CreateStyleBun(); },
             [&](const CM0602_StyleBun& source) { return definitions.CreateStyleBun(&source); });
}

void CM05_ProcedureFlow::ResolveAllIfs()
{
    CM07_IfDefinitions& definitions = IfDefinitions();
    auto index = IndexDefinitions(definitions);
    QSet<const CM0701_If*> claimed;
    for (const auto& node : m_aIf)
        Bind(*node, index, claimed, [&] { return definitions.CreateIf(); }, [&](const CM0701_If& source) {
            return definitions.AddIf(std::make_unique<CM0701_If>(&definitions, source, 0));
        });
}

// Leaves bound nodes as they are. Their claims are gathered first, so an unbound node naming a
// definition that already has an own node gets a copy of it.
void CM05_ProcedureFlow::ResolveUnbound()
{
    CM06_StyleDefinitions& styles = StyleDefinitions();
    auto styleIndex = IndexDefinitions(styles);
    auto styleClaims = ClaimedBy<CM0501_StyleBun, CM0602_StyleBun>(m_aStyleBun, nullptr);
    for (const auto& node : m_aStyleBun)
        if (!node->m_pLink)
            Bind(*node, styleIndex, styleClaims, [&] { return styles.CreateStyleBun(); },
                 [&](const CM0602_StyleBun& source) { return styles.CreateStyleBun(&source); });
    // Conditions have their own id range and their own claims, so the second pass does not depend
    // on the first.
    CM07_IfDefinitions& ifs = IfDefinitions();
    auto ifIndex = IndexDefinitions(ifs);
    auto ifClaims = ClaimedBy<CM0503_If, CM0701_If>(m_aIf, nullptr);
    for (const auto& node : m_aIf)
        if (!node->m_pLink)
            Bind(*node, ifIndex, ifClaims, [&] { return ifs.CreateIf(); },
                 [&](const CM0701_If& source) { return ifs.AddIf(std::make_unique<CM0701_If>(&ifs, source, 0)); });
}

// Sets the same link once more in the same role, so that the node takes over the definition's
// present id. Needed after definitions were renumbered, because GetShortcutStyleBunList and
// GetShortcutIfList compare ids. A node with neither id is left as it is.
void CM05_ProcedureFlow::UpdateLinkIds()
{
    auto refresh = [](auto& node) {
        if (node->m_nContents > 0)
            node->SetLink(node->m_pLink, false);
        else if (node->m_nLinkTo > 0)
            node->SetLink(node->m_pLink, true);
    };
    for (auto& node : m_aStyleBun)
        refresh(node);
    for (auto& node : m_aIf)
        refresh(node);
}

// Deletes the node but does not take it out of its parent's children; the caller has to do that
// before.
void CM05_ProcedureFlow::DeleteStyleBun(CM0501_StyleBun* node) { EraseNode(m_aStyleBun, node); }

void CM05_ProcedureFlow::DeleteBranch(CM0502_Branch* node) { EraseNode(m_aBranch, node); }

void CM05_ProcedureFlow::DeleteIf(CM0503_If* node) { EraseNode(m_aIf, node); }

// Deletes a subtree from the leaves up. The parent of the given node still lists it, so
// DeleteItemWithShortcuts removes it there first. Definitions stay in their sets.
void CM05_ProcedureFlow::DeleteItem(CM0500_StyleItem* node)
{
    if (!node || node == this)
        return;
    // Works on a copy of the list, so the loop does not depend on the node's own children while
    // they are being deleted.
    const std::vector<CM0500_StyleItem*> children = node->GetChildren();
    for (CM0500_StyleItem* child : children)
        DeleteItem(child);
    switch (node->m_nType) {
    case kStyleBun:
        DeleteStyleBun(static_cast<CM0501_StyleBun*>(node));
        break;
    case kBranch:
        DeleteBranch(static_cast<CM0502_Branch*>(node));
        break;
    case kIf:
        DeleteIf(static_cast<CM0503_If*>(node));
        break;
    }
}

// Deletes the node together with the shortcuts, anywhere in the flow, of the own nodes in its
// subtree. Deleting branch B with own statement S1 also deletes a shortcut S1' under another
// condition.
void CM05_ProcedureFlow::DeleteItemWithShortcuts(CM0500_StyleItem* node)
{
    if (!node || node == this)
        return;
    std::vector<CM0500_StyleItem*> roots {node};
    std::vector<CM0501_StyleBun*> statements;
    std::vector<CM0503_If*> conditions;
    GetContentsStyleBunList(node, statements);
    GetContentsIfList(node, conditions);
    std::vector<CM0501_StyleBun*> statementShortcuts;
    std::vector<CM0503_If*> conditionShortcuts;
    // The shortcuts are found while the own nodes still exist, since their ids are what the search
    // compares.
    for (const CM0501_StyleBun* own : statements)
        GetShortcutStyleBunList(*own, statementShortcuts);
    for (const CM0503_If* own : conditions)
        GetShortcutIfList(*own, conditionShortcuts);
    roots.insert(roots.end(), statementShortcuts.begin(), statementShortcuts.end());
    roots.insert(roots.end(), conditionShortcuts.begin(), conditionShortcuts.end());
    // Delete only the outermost of nested roots: a subtree goes with its top, once.
    std::vector<CM0500_StyleItem*> tops;
    for (CM0500_StyleItem* candidate : roots) {
        // A shortcut inside the deleted subtree, or below another shortcut in the list, goes with
        // the node above it. Deleting it separately would leave a pointer to a deleted node for
        // the second pass.
        const bool nested = std::any_of(roots.begin(), roots.end(), [&](const CM0500_StyleItem* other) {
            return other != candidate && other->Contains(candidate);
        });
        if (!nested && std::find(tops.begin(), tops.end(), candidate) == tops.end())
            tops.push_back(candidate);
    }
    for (CM0500_StyleItem* top : tops) {
        // Taken out of the parent while the node still exists, so no children list keeps a pointer
        // to it.
        if (top->m_pParent)
            top->m_pParent->RemoveChild(top);
        DeleteItem(top);
    }
}

void CM05_ProcedureFlow::Clear()
{
    // The root's children are plain pointers into the three lists and are dropped before the nodes
    // they point to are deleted.
    m_aChildren.clear();
    m_aStyleBun.clear();
    m_aBranch.clear();
    m_aIf.clear();
}

// Searches the three lists one after the other, so registered nodes are found even without a place
// in the tree. The root is not searched, and an unknown id gives null.
CM0500_StyleItem* CM05_ProcedureFlow::FindItem(int itemId) const
{
    for (const auto& node : m_aStyleBun)
        if (node->GetItemId() == itemId)
            return node.get();
    for (const auto& node : m_aBranch)
        if (node->GetItemId() == itemId)
            return node.get();
    for (const auto& node : m_aIf)
        if (node->GetItemId() == itemId)
            return node.get();
    return nullptr;
}
