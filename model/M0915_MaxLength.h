#pragma once
// Element "max_length": the longest style statement name and condition name the views allow.
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0915_MaxLength : public CM00_KSXElement {
public:
    explicit CM0915_MaxLength(CM00_KSXElement* parent);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    int GetStyleName() const { return m_nStyleName; }
    int GetIfName() const { return m_nIfName; }

    CM00_KSXElement* m_pParent;
    int m_nStyleName;
    int m_nIfName;
};
