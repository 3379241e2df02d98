#pragma once
// Element "show_dialog": when the column-name palette may be shown (0 "on_edit", 1 "on_style",
// 2 "always") and whether the views ask before applying their changes (1 ask, 0 do not).
#include "model/M00_KSXElement.h"

class CM09_Initial;
class CXmlElement;

class CM0916_ShowDialog : public CM00_KSXElement {
public:
    explicit CM0916_ShowDialog(CM09_Initial* parent);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // From the options page: each changed value is taken and marks the options modified.
    void SetFromDialog(short fieldPalette, short confirmation);
    // From the confirmation dialog (1 keep asking, 0 do not ask); not a modification.
    void SetConfirmation(short keepAsking) { m_nConfirmation = keepAsking; }
    short GetFieldPalette() const { return m_nFieldPalette; }
    short GetConfirmation() const { return m_nConfirmation; }

    CM09_Initial* m_pParent;
    short m_nFieldPalette;
    short m_nConfirmation;
};
