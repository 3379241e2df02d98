#pragma once
// Element "layout_file": whether the sample text replaces the sample document's content
// (0 "over_write") or is appended to it (1 "append").
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0106_LayoutFile : public CM00_KSXElement {
public:
    explicit CM0106_LayoutFile(CM00_KSXElement* parent = nullptr) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(short output) { m_nOutput = output; }
    short GetOutput() const { return m_nOutput; }

    CM00_KSXElement* m_pParent;
    short m_nOutput = 0;
};
