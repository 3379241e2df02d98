/*
 * Orders the nodes of a procedure flow into a tree and moves that tree to and from XML. Inserting,
 * loading and saving share one table of allowed parent and child kinds, so a kind that may not
 * hang under a node is refused, skipped on reading and left out on writing. Reading creates each
 * child, gives its ownership to a registry, hangs it under this node and then lets it read its own
 * content, which for a branch comes back here. Children are plain pointers, so removing or moving
 * one never frees it.
 */
#include "model/M0500_StyleItem.h"

#include "model/M0500_NodeRegistry.h"
#include "model/M0501_StyleBun.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "platform/XmlElement.h"

#include <algorithm>

namespace {
const QString kTreeItemState = QStringLiteral("tree_item_state");
const QString kStyleBunName = QStringLiteral("style_bun");
const QString kBranchName = QStringLiteral("branch");
const QString kIfName = QStringLiteral("if");

short TypeOfElement(const QString& name)
{
    if (name == kStyleBunName)
        return CM0500_StyleItem::kStyleBun;
    if (name == kBranchName)
        return CM0500_StyleItem::kBranch;
    if (name == kIfName)
        return CM0500_StyleItem::kIf;
    return 0;
}
} // namespace

CM0500_StyleItem::CM0500_StyleItem(CM0500_StyleItem* parent, short type) : m_pParent(parent), m_nType(type) {}

bool CM0500_StyleItem::CanHold(short parentType, short childType)
{
    switch (parentType) {
    case kRoot:
    case kIf:
        return childType == kStyleBun || childType == kBranch || childType == kIf;
    case kBranch:
        return childType == kIf;
    // A style statement ends up here too, which makes it a leaf.
    default:
        return false;
    }
}

int CM0500_StyleItem::IndexOf(const CM0500_StyleItem* child) const
{
    const auto it = std::find(m_aChildren.begin(), m_aChildren.end(), child);
    return it == m_aChildren.end() ? -1 : int(it - m_aChildren.begin());
}

bool CM0500_StyleItem::Contains(const CM0500_StyleItem* node) const
{
    // Climbs the parent links from node instead of searching down, so the cost is the depth of
    // node; a null node gives false.
    for (const CM0500_StyleItem* p = node; p; p = p->m_pParent)
        if (p == this)
            return true;
    return false;
}

bool CM0500_StyleItem::InsertBefore(CM0500_StyleItem* node, CM0500_StyleItem* reference)
{
    const int i = IndexOf(reference);
    if (!node || i < 0 || !CanHold(*node))
        return false;
    // The node is not taken out of its former parent's children. When it moves, RemoveChild has to
    // be called there first, or the node is listed twice.
    m_aChildren.insert(m_aChildren.begin() + i, node);
    node->m_pParent = this;
    return true;
}

bool CM0500_StyleItem::InsertAfter(CM0500_StyleItem* node, CM0500_StyleItem* reference)
{
    if (!node || !CanHold(*node))
        return false;
    if (!reference) {
        m_aChildren.push_back(node);
    } else {
        const int i = IndexOf(reference);
        if (i < 0)
            return false;
        // After b in a, b, c the index is 1, so the node goes in at 2, between b and c.
        m_aChildren.insert(m_aChildren.begin() + i + 1, node);
    }
    node->m_pParent = this;
    return true;
}

bool CM0500_StyleItem::InsertFirst(CM0500_StyleItem* node)
{
    if (!node || !CanHold(*node))
        return false;
    m_aChildren.insert(m_aChildren.begin(), node);
    node->m_pParent = this;
    return true;
}

void CM0500_StyleItem::RemoveChild(CM0500_StyleItem* node)
{
    const int i = IndexOf(node);
    if (i >= 0)
        m_aChildren.erase(m_aChildren.begin() + i);
}

int CM0500_StyleItem::MoveUp(CM0500_StyleItem* child)
{
    const int i = IndexOf(child);
    if (i < 0)
        return -1;
    if (i > 0) {
        std::swap(m_aChildren[size_t(i)], m_aChildren[size_t(i - 1)]);
        return i - 1;
    }
    // The first child wraps to the end: moving a in a, b, c gives b, c, a and returns 2. An only
    // child stays in place and returns 0.
    m_aChildren.erase(m_aChildren.begin());
    m_aChildren.push_back(child);
    return int(m_aChildren.size()) - 1;
}

int CM0500_StyleItem::MoveDown(CM0500_StyleItem* child)
{
    const int i = IndexOf(child);
    if (i < 0)
        return -1;
    if (i + 1 < int(m_aChildren.size())) {
        std::swap(m_aChildren[size_t(i)], m_aChildren[size_t(i + 1)]);
        return i + 1;
    }
    // Reached only when child is the last one, so pop_back removes child itself: moving c in a, b,
    // c gives c, a, b.
    m_aChildren.pop_back();
    m_aChildren.insert(m_aChildren.begin(), child);
    return 0;
}

// The base constructor leaves m_pFlow null, so a derived constructor sets it before calling this;
// without a flow the id stays 0.
void CM0500_StyleItem::TakeItemId()
{
    if (m_pFlow)
        m_nItemId = m_pFlow->NextItemId();
}

// Only a collapsed node carries the attribute: expanded is what a node without it is, so a flow
// that is all expanded is written exactly as before, and any value but 1 reads as expanded.
void CM0500_StyleItem::ReadTreeState(const CXmlElement& node, bool treeState)
{
    if (treeState)
        m_nTreeItemState = ReadInt(GetAttribute(node, kTreeItemState)) == kCollapsed ? kCollapsed : kExpanded;
}

void CM0500_StyleItem::WriteTreeState(CXmlElement& element, bool treeState) const
{
    if (treeState && m_nTreeItemState == kCollapsed)
        element.SetAttribute(kTreeItemState, WriteInt(m_nTreeItemState));
}

int CM0500_StyleItem::OpenChildren(const CXmlElement& node, CM0500_NodeRegistry* target, bool treeState)
{
    CM0500_NodeRegistry* registry = target ? target : m_pFlow;
    for (const CXmlElement* child : node.Elements()) {
        const short type = TypeOfElement(child->Name());
        if (type == 0 || !CanHold(m_nType, type))
            continue;
        int result = 1;
        if (type == kStyleBun) {
            CM0501_StyleBun* item = registry->AddStyleBun(std::make_unique<CM0501_StyleBun>(m_pFlow, this));
            // Attached before its content is read, so a node that fails to load stays in the tree
            // and with its registry.
            InsertAfter(item, nullptr);
            result = item->OpenKSX(*child, treeState);
        } else if (type == kBranch) {
            CM0502_Branch* item = registry->AddBranch(std::make_unique<CM0502_Branch>(m_pFlow, this));
            InsertAfter(item, nullptr);
            // The target itself is passed on, so nodes at greater depth land in the same registry
            // as this one.
            result = item->OpenKSX(*child, target, treeState);
        } else {
            CM0503_If* item = registry->AddIf(std::make_unique<CM0503_If>(m_pFlow, this));
            InsertAfter(item, nullptr);
            result = item->OpenKSX(*child, target, treeState);
        }
        if (result != 0)
            return 1;
    }
    return 0;
}

int CM0500_StyleItem::SaveChildren(CXmlElement& element, bool treeState) const
{
    for (const CM0500_StyleItem* child : m_aChildren) {
        if (!CanHold(*child))
            continue;
        int result = 1;
        switch (child->m_nType) {
        case kStyleBun:
            result = static_cast<const CM0501_StyleBun*>(child)->Save(element.AppendElement(kStyleBunName), treeState);
            break;
        case kBranch:
            result = static_cast<const CM0502_Branch*>(child)->Save(element.AppendElement(kBranchName), treeState);
            break;
        case kIf:
            result = static_cast<const CM0503_If*>(child)->Save(element.AppendElement(kIfName), treeState);
            break;
        }
        if (result != 0)
            return 1;
    }
    return 0;
}

CM0501_StyleBun* CM0500_StyleItem::AsStyleBun()
{
    // The cast relies on m_nType, not on a run-time type check, so each class must pass its own
    // type to the constructor.
    return m_nType == kStyleBun ? static_cast<CM0501_StyleBun*>(this) : nullptr;
}

CM0502_Branch* CM0500_StyleItem::AsBranch() { return m_nType == kBranch ? static_cast<CM0502_Branch*>(this) : nullptr; }

CM0503_If* CM0500_StyleItem::AsIf() { return m_nType == kIf ? static_cast<CM0503_If*>(this) : nullptr; }
