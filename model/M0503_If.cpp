/*
 * Reads, writes and names a condition node: the link attributes are handled first and the child
 * nodes after them, and the result of the child pass is what OpenKSX and Save return.
 */
#include "model/M0503_If.h"

#include "model/M05_ProcedureFlow.h"
#include "model/M0701_If.h"

CM0503_If::CM0503_If(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent) : CM0500_LinkedItem(flow, parent, kIf) {}

CM0503_If::CM0503_If(const CM0503_If& source, CM0500_StyleItem* parent, bool shortcut)
    : CM0500_LinkedItem(source, parent, shortcut)
{
}

int CM0503_If::OpenKSX(const CXmlElement& node, CM0500_NodeRegistry* target, bool treeState)
{
    ReadLinkAttributes(node, treeState);
    return OpenChildren(node, target, treeState);
}

int CM0503_If::Save(CXmlElement& element, bool treeState) const
{
    WriteLinkAttributes(element, treeState);
    return SaveChildren(element, treeState);
}

void CM0503_If::MakeUniqueName()
{
    if (m_nContents <= 0 || m_strName.isEmpty() || !m_pFlow || !m_pFlow->IsDuplicateIfName(*this))
        return;
    const QString base = m_strName + m_pFlow->GetCopySuffix();
    const int highest = m_pFlow->GetMaxIfNameNo(base);
    // With base "A_copy", no match gives -1 and the name "A_copy"; a taken "A_copy" gives 0 and
    // the name "A_copy1".
    m_strName = highest < 0 ? base : base + QString::number(highest + 1);
}
