#pragma once
// Applies one branch node for the current record: its conditions in order, up to the first that holds.
class CE65_StyleProc;
class CM0502_Branch;

class CE65_BranchProc {
public:
    CE65_BranchProc(CE65_StyleProc* styleProc, CM0502_Branch* node);
    virtual ~CE65_BranchProc();

    // 0, or the failure of a condition node.
    int ExecProc();

    CE65_StyleProc* m_pStyleProc;
    CM0502_Branch* m_pNode;
};
