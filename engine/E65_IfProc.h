#pragma once
// Applies one condition node for the current record: its children run when its condition holds.
class CE65_StyleProc;
class CM0102_FldFormat;
class CM04_TextProcess;
class CM0503_If;

class CE65_IfProc {
public:
    CE65_IfProc(CE65_StyleProc* styleProc, CM0503_If* node);
    virtual ~CE65_IfProc();

    // 0, or the failure of a child. After 0, m_nResult tells whether the condition held.
    int ExecProc();

    CE65_StyleProc* m_pStyleProc;
    CM0503_If* m_pNode;
    CM0102_FldFormat* m_pFldFormat;
    CM04_TextProcess* m_pTextProcess;
    int m_nResult = 0;

private:
    bool Holds() const;
};
