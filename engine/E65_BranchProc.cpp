/*
 * Walks a branch node's children and runs a CE65_IfProc for each condition it meets.
 */
#include "engine/E65_BranchProc.h"

#include "engine/E65_IfProc.h"
#include "engine/E65_StyleProc.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"

CE65_BranchProc::CE65_BranchProc(CE65_StyleProc* styleProc, CM0502_Branch* node)
    : m_pStyleProc(styleProc), m_pNode(node)
{
}

CE65_BranchProc::~CE65_BranchProc() = default;

int CE65_BranchProc::ExecProc()
{
    for (CM0500_StyleItem* child : m_pNode->GetChildren()) {
        CM0503_If* condition = child->AsIf();
        if (!condition)
            continue;
        CE65_IfProc proc(m_pStyleProc, condition);
        if (const int result = proc.ExecProc())
            return result;
        // 1 means that the condition held, so the conditions after it are not even evaluated and
        // the branch still returns 0.
        if (proc.m_nResult == 1)
            break;
    }
    return 0;
}
