/*
 * Turns a subtree of the flow into XML text together with the definitions it uses, and turns such
 * text back into nodes and definitions. Copying collects the linked definitions, then writes one
 * section of nodes and two of definitions. Pasting reads into this object's own lists, renumbers
 * and binds the definitions, drops nodes left without one, and then hangs the top nodes in the
 * tree. m_bOwning stays 1 until that last step is done, and Adopt does nothing while it is set.
 * Adopt moves the ownership to the flow and the definition sets; without it, Discard undoes the
 * paste.
 */
#include "model/M05_CopyProcedureFlow.h"

#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "core/TraceLog.h"
#include "model/M0501_StyleBun.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M0701_If.h"
#include "model/M07_IfDefinitions.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
// Writing and reading share these names. "style_bun" and "if" name both a node and a definition,
// so the enclosing section decides which of the two an element is.
const QString kCopyRoot = QStringLiteral("copy_procedure_flow");
const QString kProcedureFlow = QStringLiteral("procedure_flow");
const QString kStyleDefinitions = QStringLiteral("style_definitions");
const QString kIfDefinitions = QStringLiteral("if_definitions");
const QString kStyleBun = QStringLiteral("style_bun");
const QString kBranch = QStringLiteral("branch");
const QString kIf = QStringLiteral("if");

template <class T>
std::vector<T*> Pointers(const std::vector<std::unique_ptr<T>>& list)
{
    std::vector<T*> out;
    out.reserve(list.size());
    for (const auto& p : list)
        out.push_back(p.get());
    return out;
}

// Binds the pasted nodes to copies of the pasted definitions under their new ids: the first
// definition in list order whose read id the node names as its own ("contents") or, failing
// that, as a shortcut ("linkto"). A second own claimant of one definition gets a copy of it.
template <class TNode, class TDef, class MakeCopy>
void BindPasted(const std::vector<std::unique_ptr<TNode>>& nodes, const std::vector<int>& readIds,
                std::vector<TDef*>& definitions, MakeCopy makeCopy)
{
    // Maps a read id to its first index. Read ids {4, 9, 4} give 4 -> 0 and 9 -> 1; the third
    // definition is never found by id. Ids of 0 or below name nothing.
    QHash<int, size_t> first;
    for (size_t i = 0; i < readIds.size(); ++i)
        if (readIds[i] > 0 && !first.contains(readIds[i]))
            first.insert(readIds[i], i);
    QSet<const TDef*> claimed;
    for (const auto& node : nodes) {
        const size_t none = readIds.size();
        const size_t own = node->m_nContents > 0 ? first.value(node->m_nContents, none) : none;
        const size_t shared = node->m_nLinkTo > 0 ? first.value(node->m_nLinkTo, none) : none;
        // The indexes compare list positions, and none is larger than any valid index, so an id
        // that was not found loses. With read ids {4, 9}, contents 9 and linkto 4 give own 1 and
        // shared 0, and the node becomes a shortcut of the first definition. On a tie the own
        // claim wins.
        if (own < none && own <= shared) {
            TDef* definition = definitions[own];
            // makeCopy appends to the vector that definitions refers to, which may reallocate it;
            // the pointer was taken out before and stays valid. readIds does not grow, so a copy
            // cannot be found by a later node.
            if (claimed.contains(definition))
                definition = makeCopy(*definition);
            claimed.insert(definition);
            node->SetLink(definition, false);
        } else if (shared < none) {
            node->SetLink(definitions[shared], true);
        } else {
            // The null link is the mark by which DropUnbound finds the node.
            node->m_pLink = nullptr;
        }
    }
}

template <class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& list, const QSet<const CM0500_StyleItem*>& gone)
{
    std::erase_if(list, [&](const std::unique_ptr<T>& p) { return gone.contains(p.get()); });
}

// Adds the node itself and then its descendants, so the set covers everything that must go with
// the node.
void Subtree(const CM0500_StyleItem* node, QSet<const CM0500_StyleItem*>& out)
{
    out.insert(node);
    for (const CM0500_StyleItem* child : node->GetChildren())
        Subtree(child, out);
}
} // namespace

CM05_CopyProcedureFlow::CM05_CopyProcedureFlow(CM05_ProcedureFlow* flow, CM06_StyleDefinitions* styleDefinitions,
                                               CM07_IfDefinitions* ifDefinitions)
    : m_pFlow(flow), m_pStyleDefinitions(styleDefinitions), m_pIfDefinitions(ifDefinitions)
{
}

CM05_CopyProcedureFlow::~CM05_CopyProcedureFlow() { Discard(); }

// After Adopt the three node lists are empty while m_aTopNodes still points to nodes that now live
// in the flow. The check on the lists keeps those in the tree when this object is destroyed.
void CM05_CopyProcedureFlow::Discard()
{
    // Pasted top nodes must not stay in a flow node's children once they are deleted.
    if (!m_aStyleBun.empty() || !m_aBranch.empty() || !m_aIf.empty())
        for (CM0500_StyleItem* top : m_aTopNodes)
            if (top->m_pParent)
                top->m_pParent->RemoveChild(top);
    // The nodes are deleted from here on, so taking them out of their parents has to come first.
    m_aTopNodes.clear();
    m_aStyleBun.clear();
    m_aBranch.clear();
    m_aIf.clear();
    m_aStyleBunDef.clear();
    m_aIfDef.clear();
    m_aOwnedStyleBunDef.clear();
    m_aOwnedIfDef.clear();
}

// The returned pointer stays valid when the list grows or the node is handed over later, because
// only the unique_ptr moves and not the node.
CM0501_StyleBun* CM05_CopyProcedureFlow::AddStyleBun(std::unique_ptr<CM0501_StyleBun> node)
{
    m_aStyleBun.push_back(std::move(node));
    return m_aStyleBun.back().get();
}

CM0502_Branch* CM05_CopyProcedureFlow::AddBranch(std::unique_ptr<CM0502_Branch> node)
{
    m_aBranch.push_back(std::move(node));
    return m_aBranch.back().get();
}

CM0503_If* CM05_CopyProcedureFlow::AddIf(std::unique_ptr<CM0503_If> node)
{
    m_aIf.push_back(std::move(node));
    return m_aIf.back().get();
}

std::vector<CM0501_StyleBun*> CM05_CopyProcedureFlow::GetStyleBunList() const { return Pointers(m_aStyleBun); }

std::vector<CM0502_Branch*> CM05_CopyProcedureFlow::GetBranchList() const { return Pointers(m_aBranch); }

std::vector<CM0503_If*> CM05_CopyProcedureFlow::GetIfList() const { return Pointers(m_aIf); }

// ---- copy ----

void CM05_CopyProcedureFlow::Collect(CM0500_StyleItem* node)
{
    // A shortcut and its own node link to the same definition, so the search keeps it from being
    // written twice. The list stays in order of first use.
    if (CM0501_StyleBun* statement = node->AsStyleBun()) {
        CM0602_StyleBun* definition = statement->GetLink();
        if (definition && std::find(m_aStyleBunDef.begin(), m_aStyleBunDef.end(), definition) == m_aStyleBunDef.end())
            m_aStyleBunDef.push_back(definition);
    } else if (CM0503_If* condition = node->AsIf()) {
        CM0701_If* definition = condition->GetLink();
        if (definition && std::find(m_aIfDef.begin(), m_aIfDef.end(), definition) == m_aIfDef.end())
            m_aIfDef.push_back(definition);
    }
    for (CM0500_StyleItem* child : node->GetChildren())
        Collect(child);
}

// Appends one element for the node and lets the node save itself, without tree state, into it. The
// element is already in the parent when Save fails, so the caller has to give up the whole text.
int CM05_CopyProcedureFlow::WriteNode(const CM0500_StyleItem& node, CXmlElement& parent) const
{
    switch (node.GetType()) {
    case CM0500_StyleItem::kStyleBun:
        return node.AsStyleBun()->Save(parent.AppendElement(kStyleBun), false);
    case CM0500_StyleItem::kBranch:
        return node.AsBranch()->Save(parent.AppendElement(kBranch), false);
    case CM0500_StyleItem::kIf:
        return node.AsIf()->Save(parent.AppendElement(kIf), false);
    }
    // The flow root has no element of its own and ends here; BuildCopyText writes its children
    // instead.
    return 1;
}

QString CM05_CopyProcedureFlow::BuildCopyText(CM0500_StyleItem* node)
{
    ZWT_TRACE("CM05_CopyProcedureFlow::BuildCopyText");
    if (!node)
        return QString();
    m_pCopiedNode = node;
    // Collect only appends, so the results of an earlier call must go first. These lists hold
    // plain pointers; nothing is deleted here.
    m_aStyleBunDef.clear();
    m_aIfDef.clear();
    Collect(node);
    CXmlElement root(kCopyRoot);
    CXmlElement& items = root.AppendElement(kProcedureFlow);
    // The root is replaced by its top nodes, so the text has the same form in both cases: a list
    // of items directly under the flow section.
    if (node->GetType() == CM0500_StyleItem::kRoot) {
        for (const CM0500_StyleItem* child : node->GetChildren())
            if (WriteNode(*child, items) != 0)
                return QString();
    } else if (WriteNode(*node, items) != 0) {
        return QString();
    }
    CXmlElement& styles = root.AppendElement(kStyleDefinitions);
    for (const CM0602_StyleBun* definition : m_aStyleBunDef)
        if (definition->Save(styles.AppendElement(kStyleBun)) != 0)
            return QString();
    CXmlElement& ifs = root.AppendElement(kIfDefinitions);
    for (const CM0701_If* definition : m_aIfDef)
        if (definition->Save(ifs.AppendElement(kIf)) != 0)
            return QString();
    // Dropped characters do not fail the copy. The text is still returned, and the log names the
    // elements that lost something.
    QStringList dropped;
    const QString text = CXmlWriter::Write(root, {false, false}, &dropped);
    for (const QString& element : dropped)
        ZWT_LOG(1, QStringLiteral("CM05_CopyProcedureFlow::Copy() XML で使用できない文字を削除しました。要素：%1").arg(element));
    return text;
}

int CM05_CopyProcedureFlow::Copy(CM0500_StyleItem* node)
{
    ZWT_TRACE("CM05_CopyProcedureFlow::Copy");
    const QString text = BuildCopyText(node);
    // An empty text is the failure sign of BuildCopyText; the clipboard is then not touched, since
    // the second test is not reached.
    if (text.isEmpty() || !SetClipboardText(text, CClipboardService::kProcedureFlow)) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

// ---- paste ----

int CM05_CopyProcedureFlow::Paste(CM0500_StyleItem* target)
{
    ZWT_TRACE("CM05_CopyProcedureFlow::Paste");
    if (!IsClipboardDataAvailable(CClipboardService::kProcedureFlow)) {
        // With the mark set, a following Adopt returns at once.
        m_bOwning = 1;
        return 1;
    }
    return PasteText(GetClipboardText(CClipboardService::kProcedureFlow), target);
}

int CM05_CopyProcedureFlow::PasteText(const QString& text, CM0500_StyleItem* target)
{
    ZWT_TRACE("CM05_CopyProcedureFlow::PasteText");
    // What an earlier paste of this object built is taken out and deleted first. The mark set next
    // holds through the early returns below and is cleared as the last step.
    Discard();
    m_bOwning = 1;
    QString error;
    const std::unique_ptr<CXmlElement> root = CXmlReader::Parse(text, &error);
    if (!root || root->Name() != kCopyRoot || !target || !m_pFlow) {
        ZWT_LOG(1, QStringLiteral("CM05_CopyProcedureFlow::Paste() [ERROR] %1").arg(root ? root->Name() : error));
        return 1;
    }
    const bool atRoot = target->GetType() == CM0500_StyleItem::kRoot;
    // New nodes become siblings of the target, or children of the root if the root is the target.
    // A target without a parent gives result 1, so no section is read.
    CM0500_StyleItem* pasteParent = atRoot ? target : target->m_pParent;
    int result = pasteParent ? 0 : 1;
    // The sections may come in whatever order, because nodes are bound to definitions only after
    // the loop. Elements with other names are passed over.
    for (const CXmlElement* child : root->Elements()) {
        if (result != 0)
            break;
        if (child->Name() == kProcedureFlow)
            result = ReadItems(*child, pasteParent);
        else if (child->Name() == kStyleDefinitions || child->Name() == kIfDefinitions)
            result = ReadDefinitions(*child);
    }
    if (result == 0) {
        // Bind has to run first: until then no read node has been given its definition, and
        // DropUnbound would take them for unbound.
        Bind();
        DropUnbound();
    }
    // A text that names nothing the flow can hold pastes nothing: that is no success.
    if (result != 0 || m_aTopNodes.empty()) {
        ZWT_LOG(1, QStringLiteral("CM05_CopyProcedureFlow::Paste() [ERROR]"));
        Discard();
        return 1;
    }
    // Inserting each node after the one before keeps the order of the text. Tops A and B pasted at
    // target T give T, A, B; at the root they give A, B and then the former first node.
    CM0500_StyleItem* previous = atRoot ? nullptr : target;
    for (CM0500_StyleItem* top : m_aTopNodes) {
        if (previous)
            pasteParent->InsertAfter(top, previous);
        else
            pasteParent->InsertFirst(top);
        previous = top;
    }
    // From here Adopt may take the objects over. Without it, Discard still removes the top nodes
    // from the parent.
    m_bOwning = 0;
    return 0;
}

// The section's name decides which children count, so an "if" among the style definitions is
// skipped without an error. The definitions read here are temporary: Bind replaces them by
// renumbered copies.
int CM05_CopyProcedureFlow::ReadDefinitions(const CXmlElement& node)
{
    const bool styles = node.Name() == kStyleDefinitions;
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (styles && child->Name() == kStyleBun) {
            m_aOwnedStyleBunDef.push_back(std::make_unique<CM0602_StyleBun>(m_pStyleDefinitions, 0));
            result = m_aOwnedStyleBunDef.back()->OpenKSX(*child);
        } else if (!styles && child->Name() == kIf) {
            m_aOwnedIfDef.push_back(std::make_unique<CM0701_If>(m_pIfDefinitions, 0));
            result = m_aOwnedIfDef.back()->OpenKSX(*child);
        }
        if (result != 0)
            return 1;
    }
    return 0;
}

// Creates one node for each known child element. The pasteParent is set as the parent of these top
// nodes, but they are not yet in its children; PasteText inserts them when the whole text has been
// read and bound.
int CM05_CopyProcedureFlow::ReadItems(const CXmlElement& node, CM0500_StyleItem* pasteParent)
{
    for (const CXmlElement* child : node.Elements()) {
        CM0500_StyleItem* item = nullptr;
        int result = 0;
        if (child->Name() == kStyleBun) {
            // The node is registered before it is read, so if reading fails it already has an
            // owner and Discard deletes it.
            CM0501_StyleBun* statement = AddStyleBun(std::make_unique<CM0501_StyleBun>(m_pFlow, pasteParent));
            item = statement;
            result = statement->OpenKSX(*child, false);
        } else if (child->Name() == kBranch) {
            CM0502_Branch* branch = AddBranch(std::make_unique<CM0502_Branch>(m_pFlow, pasteParent));
            item = branch;
            // Passing this object as the registry makes the nodes below the branch register in the
            // paste's lists instead of the flow's.
            result = branch->OpenKSX(*child, this, false);
        } else if (child->Name() == kIf) {
            CM0503_If* condition = AddIf(std::make_unique<CM0503_If>(m_pFlow, pasteParent));
            item = condition;
            result = condition->OpenKSX(*child, this, false);
        } else {
            continue;
        }
        m_aTopNodes.push_back(item);
        // A node the paste parent may not hold (a statement under a branch) would end up
        // nowhere in the tree.
        if (result != 0 || !pasteParent->CanHold(*item)) {
            ZWT_LOG(1, QStringLiteral("CM05_CopyProcedureFlow::Paste() %1 [ERROR]").arg(child->Name()));
            return 1;
        }
    }
    return 0;
}

// Replaces the read definitions by copies with new ids and links the nodes to these copies. The
// ids in the text may also occur in the document, so they serve only to match nodes with
// definitions inside the text.
void CM05_CopyProcedureFlow::Bind()
{
    // Pasted definitions follow the document's last one, in list order.
    const int styleBase = m_pStyleDefinitions->GetStyleBunCount() > 0
        ? m_pStyleDefinitions->GetStyleBun(m_pStyleDefinitions->GetStyleBunCount() - 1)->GetId()
        : 0;
    // An empty set gives base 0, so the first pasted id is 1.
    const int ifBase = m_pIfDefinitions->GetIfCount() > 0
        ? m_pIfDefinitions->GetIf(m_pIfDefinitions->GetIfCount() - 1)->GetId()
        : 0;
    std::vector<int> styleIds;
    std::vector<std::unique_ptr<CM0602_StyleBun>> styles;
    m_aStyleBunDef.clear();
    for (const auto& read : m_aOwnedStyleBunDef) {
        // styleIds[i] must belong to m_aStyleBunDef[i], as BindPasted uses one index for both.
        // With a last document id of 7, two definitions get 8 and 9, and a copy made during
        // binding gets 10.
        styleIds.push_back(read->GetId());
        styles.push_back(std::make_unique<CM0602_StyleBun>(m_pStyleDefinitions, *read, styleBase + int(styles.size()) + 1));
        m_aStyleBunDef.push_back(styles.back().get());
    }
    std::vector<int> ifIds;
    std::vector<std::unique_ptr<CM0701_If>> ifs;
    m_aIfDef.clear();
    for (const auto& read : m_aOwnedIfDef) {
        ifIds.push_back(read->GetId());
        ifs.push_back(std::make_unique<CM0701_If>(m_pIfDefinitions, *read, ifBase + int(ifs.size()) + 1));
        m_aIfDef.push_back(ifs.back().get());
    }
    // A copy for a second claimant goes into both lists: styles owns it, and m_aStyleBunDef shows
    // it to callers.
    BindPasted(m_aStyleBun, styleIds, m_aStyleBunDef, [&](const CM0602_StyleBun& source) {
        styles.push_back(std::make_unique<CM0602_StyleBun>(m_pStyleDefinitions, source, styleBase + int(styles.size()) + 1));
        m_aStyleBunDef.push_back(styles.back().get());
        return styles.back().get();
    });
    BindPasted(m_aIf, ifIds, m_aIfDef, [&](const CM0701_If& source) {
        ifs.push_back(std::make_unique<CM0701_If>(m_pIfDefinitions, source, ifBase + int(ifs.size()) + 1));
        m_aIfDef.push_back(ifs.back().get());
        return ifs.back().get();
    });
    // The assignment deletes the definitions as read. Moving the vectors leaves the new
    // definitions at their addresses, so the links set above stay valid.
    m_aOwnedStyleBunDef = std::move(styles);
    m_aOwnedIfDef = std::move(ifs);
}

void CM05_CopyProcedureFlow::DropUnbound()
{
    // The unbound nodes are listed before the tree changes. A branch has no definition and goes
    // only as part of a dropped subtree.
    std::vector<CM0500_StyleItem*> unbound;
    for (const auto& node : m_aStyleBun)
        if (!node->GetLink())
            unbound.push_back(node.get());
    for (const auto& node : m_aIf)
        if (!node->GetLink())
            unbound.push_back(node.get());
    QSet<const CM0500_StyleItem*> gone;
    for (CM0500_StyleItem* node : unbound) {
        // The node already went with a condition above it, so it needs no message or removal of
        // its own.
        if (gone.contains(node))
            continue;
        ZWT_LOG(1, QStringLiteral("CM05_CopyProcedureFlow::Paste() 定義のない「%1」を貼り付けませんでした。")
                       .arg(node->AsStyleBun() ? node->AsStyleBun()->m_strName : node->AsIf()->m_strName));
        // Top nodes are not yet in the paste parent's children and are struck from the list;
        // deeper nodes are taken out of their parent's children.
        const auto top = std::find(m_aTopNodes.begin(), m_aTopNodes.end(), node);
        if (top != m_aTopNodes.end())
            m_aTopNodes.erase(top);
        else if (node->m_pParent)
            node->m_pParent->RemoveChild(node);
        Subtree(node, gone);
    }
    if (gone.isEmpty())
        return;
    // Deletion waits until here because the loop still follows pointers to the collected nodes. A
    // subtree can mix the three kinds, so each list is searched.
    EraseOwned(m_aStyleBun, gone);
    EraseOwned(m_aBranch, gone);
    EraseOwned(m_aIf, gone);
}

// ---- adoption ----

namespace {
bool SameContent(const CM0602_StyleBun& a, const CM0602_StyleBun& b) { return a.GetText() == b.GetText(); }

// Compares the saved form of the two condition groups under equal element names, so ids and node
// names play no part. A group that cannot be saved counts as different.
bool SameContent(const CM0701_If& a, const CM0701_If& b)
{
    CXmlElement left(kIf);
    CXmlElement right(kIf);
    return a.GetGroup()->Save(left) == 0 && b.GetGroup()->Save(right) == 0 && left == right;
}

// A pasted shortcut goes back to the document's node it was made from: an own node with the
// same name whose definition has the same content.
template <class TNode>
void RebindShortcuts(const std::vector<std::unique_ptr<TNode>>& pasted, const std::vector<std::unique_ptr<TNode>>& registry)
{
    for (const auto& node : pasted) {
        if (!node->IsShortcut() || !node->GetLink())
            continue;
        for (const auto& own : registry) {
            // The first match in registry order wins. A shortcut without a match keeps the pasted
            // definition.
            if (own->m_nContents > 0 && own->GetLink() && own->m_strName == node->m_strName
                && SameContent(*own->GetLink(), *node->GetLink())) {
                node->SetLink(own->GetLink(), true);
                break;
            }
        }
    }
}
} // namespace

void CM05_CopyProcedureFlow::Adopt()
{
    ZWT_TRACE("CM05_CopyProcedureFlow::Adopt");
    if (m_bOwning)
        return;
    // This must run before the pasted nodes enter the flow, so that the registries searched hold
    // the document's nodes and not the pasted ones, and before names change, since names are
    // compared.
    RebindShortcuts(m_aStyleBun, m_pFlow->GetStyleBunRegistry());
    RebindShortcuts(m_aIf, m_pFlow->GetIfRegistry());
    // The lists are about to give up their nodes, so these pointers keep track of which nodes need
    // a name check at the end.
    std::vector<CM0501_StyleBun*> statements;
    std::vector<CM0503_If*> conditions;
    for (auto& node : m_aStyleBun)
        statements.push_back(m_pFlow->AddStyleBun(std::move(node)));
    for (auto& node : m_aBranch)
        m_pFlow->AddBranch(std::move(node));
    for (auto& node : m_aIf)
        conditions.push_back(m_pFlow->AddIf(std::move(node)));
    for (auto& definition : m_aOwnedStyleBunDef)
        m_pStyleDefinitions->AddStyleBun(std::move(definition));
    for (auto& definition : m_aOwnedIfDef)
        m_pIfDefinitions->AddIf(std::move(definition));
    // The moved-from entries are null. Clearing them makes Discard treat this object as empty and
    // leave the top nodes in the flow.
    m_aStyleBun.clear();
    m_aBranch.clear();
    m_aIf.clear();
    m_aOwnedStyleBunDef.clear();
    m_aOwnedIfDef.clear();
    // Names are checked once the nodes are in the flow, so pasted nodes are compared with the
    // document's and with each other.
    for (CM0501_StyleBun* node : statements)
        node->MakeUniqueName();
    for (CM0503_If* node : conditions)
        node->MakeUniqueName();
    // An id taken in the document (a hand-edited file) was replaced on adding.
    m_pFlow->UpdateLinkIds();
}
