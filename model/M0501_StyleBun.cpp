/*
 * Loads, saves and copies a statement node through the shared link code, and renames a copy whose
 * name clashes with another.
 */
#include "model/M0501_StyleBun.h"

#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"

CM0501_StyleBun::CM0501_StyleBun(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent)
    : CM0500_LinkedItem(flow, parent, kStyleBun)
{
}

CM0501_StyleBun::CM0501_StyleBun(const CM0501_StyleBun& source, CM0500_StyleItem* parent, bool shortcut)
    : CM0500_LinkedItem(source, parent, shortcut)
{
}

int CM0501_StyleBun::OpenKSX(const CXmlElement& node, bool treeState)
{
    ReadLinkAttributes(node, treeState);
    return 0;
}

int CM0501_StyleBun::Save(CXmlElement& element, bool treeState) const
{
    WriteLinkAttributes(element, treeState);
    return 0;
}

void CM0501_StyleBun::MakeUniqueName()
{
    if (m_nContents <= 0 || m_strName.isEmpty() || !m_pFlow || !m_pFlow->IsDuplicateStyleBunName(*this))
        return;
    const QString base = m_strName + m_pFlow->GetCopySuffix();
    const int highest = m_pFlow->GetMaxStyleBunNameNo(base);
    // A negative highest means the bare base is used; 0 gives the base followed by 1, and 2 gives
    // the base followed by 3.
    m_strName = highest < 0 ? base : base + QString::number(highest + 1);
}
