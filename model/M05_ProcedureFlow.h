#pragma once
// The procedure flow section ("procedure_flow"): the root of the tree of statement, branch and
// condition nodes, and the owner of every node through its three registries (registration
// order: document order, then creation order). The generation engine walks GetChildren() from
// here: a statement contributes its definition's text, a condition runs its children when it
// holds, a branch runs its conditions in order up to the first that holds.
#include "model/M0500_NodeRegistry.h"
#include "model/M0500_StyleItem.h"
#include "model/M0501_StyleBun.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"
#include "model/M07_IfUsage.h"

#include <QString>
#include <memory>
#include <vector>

class CKSX;
class CM0602_StyleBun;
class CM0701_If;
class CM06_StyleDefinitions;
class CM07_IfDefinitions;

class CM05_ProcedureFlow : public CM0500_StyleItem, public CM0500_NodeRegistry, public CM07_IfUsage {
public:
    // Where a new node goes relative to the reference child.
    enum Where { kBefore, kAfter, kFirst };

    explicit CM05_ProcedureFlow(CKSX* document);
    ~CM05_ProcedureFlow() override;

    int OpenKSX(const CXmlElement& node, bool treeState = false);
    int Save(CXmlElement& element, bool treeState = false) const;

    // Registration hands the node to the flow.
    CM0501_StyleBun* AddStyleBun(std::unique_ptr<CM0501_StyleBun> node) override;
    CM0502_Branch* AddBranch(std::unique_ptr<CM0502_Branch> node) override;
    CM0503_If* AddIf(std::unique_ptr<CM0503_If> node) override;

    // Creation: a statement with a new empty definition; a condition with a new definition and
    // one new statement under it; a branch with two such conditions. The reference is a child
    // of the parent (kAfter with null appends; kFirst ignores it). Null, and nothing created,
    // when the parent may not hold the node or the reference is not its child.
    CM0501_StyleBun* InsertStyleBun(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference = nullptr);
    CM0503_If* InsertIf(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference = nullptr);
    CM0502_Branch* InsertBranch(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference = nullptr);

    // The same under the names the callers know.
    CM0501_StyleBun* InsertStyleBunBefore(CM0500_StyleItem* parent, CM0500_StyleItem* reference)
    {
        return InsertStyleBun(parent, kBefore, reference);
    }
    CM0501_StyleBun* InsertStyleBunAfter(CM0500_StyleItem* parent, CM0500_StyleItem* reference)
    {
        return InsertStyleBun(parent, kAfter, reference);
    }
    CM0501_StyleBun* InsertStyleBunFirst(CM0500_StyleItem* parent) { return InsertStyleBun(parent, kFirst); }
    CM0503_If* InsertIfBefore(CM0500_StyleItem* parent, CM0500_StyleItem* reference)
    {
        return InsertIf(parent, kBefore, reference);
    }
    CM0503_If* InsertIfAfter(CM0500_StyleItem* parent, CM0500_StyleItem* reference)
    {
        return InsertIf(parent, kAfter, reference);
    }
    CM0503_If* InsertIfFirst(CM0500_StyleItem* parent) { return InsertIf(parent, kFirst); }
    CM0502_Branch* InsertBranchBefore(CM0500_StyleItem* parent, CM0500_StyleItem* reference)
    {
        return InsertBranch(parent, kBefore, reference);
    }
    CM0502_Branch* InsertBranchAfter(CM0500_StyleItem* parent, CM0500_StyleItem* reference)
    {
        return InsertBranch(parent, kAfter, reference);
    }
    CM0502_Branch* InsertBranchFirst(CM0500_StyleItem* parent) { return InsertBranch(parent, kFirst); }

    // Moves a node after the drop target, under the target's parent (dropped on the root: to
    // the front of the flow). False, and nothing moved, without a target, when the target lies
    // in the node's own subtree, or when the new parent may not hold the node. A statement that
    // was its condition's only child leaves a new statement behind.
    bool MoveItem(CM0500_StyleItem* node, CM0500_StyleItem* target);

    // Shortcuts, inserted after the reference (null appends): a statement sharing the source's
    // definition; a condition sharing it, with a shortcut of every child below; a branch
    // (without the source's comment) with a shortcut of every condition. Null, and nothing
    // created, when the parent may not hold it or the reference is not its child.
    CM0501_StyleBun* CreateStyleBunShortcut(CM0500_StyleItem* parent, const CM0501_StyleBun& source,
                                            CM0500_StyleItem* reference);
    CM0503_If* CreateIfShortcut(CM0500_StyleItem* parent, const CM0503_If& source, CM0500_StyleItem* reference);
    CM0502_Branch* CreateBranchShortcut(CM0500_StyleItem* parent, const CM0502_Branch& source,
                                        CM0500_StyleItem* reference);

    // Own nodes of the subtree (contents above 0), children before their parent.
    void GetContentsStyleBunList(CM0500_StyleItem* subtree, std::vector<CM0501_StyleBun*>& list) const;
    void GetContentsIfList(CM0500_StyleItem* subtree, std::vector<CM0503_If*>& list) const;
    // Shortcuts of an own node, in registry order; none for a shortcut.
    void GetShortcutStyleBunList(const CM0501_StyleBun& node, std::vector<CM0501_StyleBun*>& list) const;
    void GetShortcutIfList(const CM0503_If& node, std::vector<CM0503_If*>& list) const;
    bool IsDuplicateStyleBunName(const CM0501_StyleBun& node) const;
    bool IsDuplicateIfName(const CM0503_If& node) const;
    int GetMaxStyleBunNameNo(const QString& base) const;
    int GetMaxIfNameNo(const QString& base) const;
    bool IsStyleBunUsed(const CM0602_StyleBun& definition) const;
    bool IsIfUsed(const CM0701_If& definition) const override;
    // The suffix of copied names.
    QString GetCopySuffix() const;

    // Binding after a read: a node takes the definition its id names (own or shortcut); a
    // second node claiming the same definition as its own gets a copy; a node whose id names
    // nothing gets a new empty definition of its own.
    void ResolveStyleBunLink(CM0501_StyleBun& node);
    void ResolveIfLink(CM0503_If& node);
    void ResolveAllStyleBuns();
    void ResolveAllIfs();
    // Binds only the nodes that have no definition yet (added without one), so a clean-up
    // never drops a definition such a node names by id.
    void ResolveUnbound();
    // Copies the current ids of the bound definitions into the nodes (after a renumbering).
    void UpdateLinkIds();

    // Delete one registered node; nothing when it is not registered.
    void DeleteStyleBun(CM0501_StyleBun* node);
    void DeleteBranch(CM0502_Branch* node);
    void DeleteIf(CM0503_If* node);
    // Deletes the node and its descendants, children first. The caller has taken the node out
    // of its parent's children.
    void DeleteItem(CM0500_StyleItem* node);
    // Takes the node out of its parent and deletes it with its subtree and every shortcut to
    // an own node of the subtree.
    void DeleteItemWithShortcuts(CM0500_StyleItem* node);
    void Clear();

    // The node with that item id, or null.
    CM0500_StyleItem* FindItem(int itemId) const;
    int NextItemId() { return ++m_nLastItemId; }

    const std::vector<std::unique_ptr<CM0501_StyleBun>>& GetStyleBunRegistry() const { return m_aStyleBun; }
    const std::vector<std::unique_ptr<CM0502_Branch>>& GetBranchRegistry() const { return m_aBranch; }
    const std::vector<std::unique_ptr<CM0503_If>>& GetIfRegistry() const { return m_aIf; }

    CKSX* m_pDocument;

private:
    CM06_StyleDefinitions& StyleDefinitions() const;
    CM07_IfDefinitions& IfDefinitions() const;
    bool Place(CM0500_StyleItem* parent, CM0500_StyleItem* node, Where where, CM0500_StyleItem* reference);
    static bool CanPlace(const CM0500_StyleItem* parent, short type, Where where, const CM0500_StyleItem* reference);
    CM0501_StyleBun* NewStyleBun(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference);
    CM0503_If* NewIf(CM0500_StyleItem* parent, Where where, CM0500_StyleItem* reference);
    void CopyShortcutChildren(CM0500_StyleItem* copy, const CM0500_StyleItem& source);
    void Adopt(CM0500_StyleItem& node);

    std::vector<std::unique_ptr<CM0501_StyleBun>> m_aStyleBun;
    std::vector<std::unique_ptr<CM0502_Branch>> m_aBranch;
    std::vector<std::unique_ptr<CM0503_If>> m_aIf;
    int m_nLastItemId = 0;
};
