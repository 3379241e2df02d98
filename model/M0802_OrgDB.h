#pragma once
// Element "org_db" of the execution section: the input file number the test-run view keeps.
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0802_OrgDB : public CM00_KSXElement {
public:
    explicit CM0802_OrgDB(CM00_KSXElement* parent) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(int num) { m_nNum = num; }

    CM00_KSXElement* m_pParent;
    int m_nNum = 0;
};
