#pragma once
// Element "sample_db" of the execution section: whether a test run uses the sample database's records.
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0801_SampleDB : public CM00_KSXElement {
public:
    explicit CM0801_SampleDB(CM00_KSXElement* parent) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromView(short input) { m_nInput = input; }

    CM00_KSXElement* m_pParent;
    short m_nInput = 1;
};
