/*
 * Decides whether a condition node holds for the current record and, if so, applies its children
 * through the style processor, which may lead to further nodes.
 */
#include "engine/E65_IfProc.h"

#include "engine/E65_CheckIf.h"
#include "engine/E65_StyleProc.h"
#include "model/M0503_If.h"
#include "model/M0701_If.h"
#include "model/M070101_Group.h"

CE65_IfProc::CE65_IfProc(CE65_StyleProc* styleProc, CM0503_If* node)
    : m_pStyleProc(styleProc), m_pNode(node), m_pFldFormat(styleProc->m_pFldFormat),
      m_pTextProcess(styleProc->m_pTextProcess)
{
}

CE65_IfProc::~CE65_IfProc() = default;

bool CE65_IfProc::Holds() const
{
    // A nameless condition, or one without comparisons, lets every record through.
    CM0701_If* definition = m_pNode->GetLink();
    if (m_pNode->m_strName.isEmpty() || !definition || !definition->GetGroup() ||
        definition->GetGroup()->GetFieldCount() == 0)
        return true;
    CE65_CheckIf& check = m_pStyleProc->GetCheckIf(definition);
    // Operator 0 asks for all comparisons to hold; any other value is taken as "or".
    return definition->GetGroup()->GetLogicalOperator() == 0 ? check.CheckAnd() : check.CheckOr();
}

int CE65_IfProc::ExecProc()
{
    m_nResult = Holds() ? 1 : 0;
    if (!m_nResult)
        return 0;
    for (CM0500_StyleItem* child : m_pNode->GetChildren()) {
        // The first child that fails ends the node with its code; the children after it are not
        // applied, while m_nResult stays 1.
        if (const int result = m_pStyleProc->ApplyNode(child))
            return result;
    }
    return 0;
}
