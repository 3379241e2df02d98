/*
 * Keeps a branch's comment and tree state in XML attributes and leaves its child conditions to the
 * shared child reading and writing.
 */
#include "model/M0502_Branch.h"

#include "platform/XmlElement.h"

namespace {
const QString kComment = QStringLiteral("comment");
}

CM0502_Branch::CM0502_Branch(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent) : CM0500_StyleItem(parent, kBranch)
{
    m_pFlow = flow;
    // Must follow the m_pFlow assignment, because no id is taken without a flow.
    TakeItemId();
}

int CM0502_Branch::OpenKSX(const CXmlElement& node, CM0500_NodeRegistry* target, bool treeState)
{
    m_strComment = GetAttribute(node, kComment);
    ReadTreeState(node, treeState);
    return OpenChildren(node, target, treeState);
}

int CM0502_Branch::Save(CXmlElement& element, bool treeState) const
{
    element.SetAttribute(kComment, m_strComment);
    WriteTreeState(element, treeState);
    return SaveChildren(element, treeState);
}
