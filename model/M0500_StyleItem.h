#pragma once
// A node of the procedure flow: the flow root, a style statement, a branch or a condition.
// Nodes never own their children: the flow's registries own every node, and a node's children
// array only orders them. A parent accepts only the kinds of child it may hold, so no edit can
// build a tree the file cannot carry.
#include "model/M00_KSXElement.h"

#include <vector>

class CM05_ProcedureFlow;
class CM0500_NodeRegistry;
class CM0501_StyleBun;
class CM0502_Branch;
class CM0503_If;
class CXmlElement;

class CM0500_StyleItem : public CM00_KSXElement {
public:
    enum Type : short { kRoot = 1, kStyleBun = 2, kBranch = 3, kIf = 4 };
    enum TreeState { kCollapsed = 1, kExpanded = 2 };

    CM0500_StyleItem(CM0500_StyleItem* parent, short type);
    ~CM0500_StyleItem() override = default;
    CM0500_StyleItem(const CM0500_StyleItem&) = delete;
    CM0500_StyleItem& operator=(const CM0500_StyleItem&) = delete;

    // Whether a node of that kind may hang directly under a node of this kind: the root and a
    // condition hold statements, branches and conditions; a branch holds conditions only.
    static bool CanHold(short parentType, short childType);
    bool CanHold(const CM0500_StyleItem& node) const { return CanHold(m_nType, node.m_nType); }

    // The inserts return false and change nothing when the reference is not a child or this
    // node may not hold the node.
    virtual bool InsertBefore(CM0500_StyleItem* node, CM0500_StyleItem* reference);
    // A null reference appends.
    virtual bool InsertAfter(CM0500_StyleItem* node, CM0500_StyleItem* reference);
    virtual bool InsertFirst(CM0500_StyleItem* node);
    // Takes the first occurrence out of the children; the node is not deleted.
    void RemoveChild(CM0500_StyleItem* node);
    // Move a child one place, wrapping around at the ends; the child's new index, or -1 when
    // it is not a child.
    int MoveUp(CM0500_StyleItem* child);
    int MoveDown(CM0500_StyleItem* child);

    int IndexOf(const CM0500_StyleItem* child) const;
    // True when node is this node or lies below it.
    bool Contains(const CM0500_StyleItem* node) const;
    short GetType() const { return m_nType; }
    // The node as its class, or null when it is of another kind.
    CM0501_StyleBun* AsStyleBun();
    CM0502_Branch* AsBranch();
    CM0503_If* AsIf();
    const CM0501_StyleBun* AsStyleBun() const { return const_cast<CM0500_StyleItem*>(this)->AsStyleBun(); }
    const CM0502_Branch* AsBranch() const { return const_cast<CM0500_StyleItem*>(this)->AsBranch(); }
    const CM0503_If* AsIf() const { return const_cast<CM0500_StyleItem*>(this)->AsIf(); }
    CM0500_StyleItem* GetParent() const { return m_pParent; }
    const std::vector<CM0500_StyleItem*>& GetChildren() const { return m_aChildren; }
    // A number that names the node within its flow for as long as it lives (never reused), so
    // views and editor states can find it again without holding a pointer.
    int GetItemId() const { return m_nItemId; }

    CM0500_StyleItem* m_pParent;
    short m_nType;
    std::vector<CM0500_StyleItem*> m_aChildren;
    void* m_pTreeItem = nullptr; // the navigation tree's item; only the tree uses it
    int m_nTreeItemState = kExpanded;
    CM05_ProcedureFlow* m_pFlow = nullptr;

protected:
    friend class CM05_ProcedureFlow; // assigns item ids on registration
    // Takes the next item id of the flow.
    void TakeItemId();
    // Reads the child elements this node may hold ("style_bun", "branch", "if"), each
    // registered with the target (the flow when null) and appended; the first failure stops.
    int OpenChildren(const CXmlElement& node, CM0500_NodeRegistry* target, bool treeState);
    // Writes the children this node may hold, in order; the first failure stops.
    int SaveChildren(CXmlElement& element, bool treeState) const;
    void ReadTreeState(const CXmlElement& node, bool treeState);
    void WriteTreeState(CXmlElement& element, bool treeState) const;

    int m_nItemId = 0;
};
