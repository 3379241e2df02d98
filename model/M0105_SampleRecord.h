#pragma once
// Element "sample_record": which sample records go into the sample text (minimum, average, maximum
// flags) and the input record numbers to add, as typed ("1-3,5/2").
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0105_SampleRecord : public CM00_KSXElement {
public:
    explicit CM0105_SampleRecord(CM00_KSXElement* parent = nullptr) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // From the sample-creation view; the view keeps the document's flags.
    void SetFromView(short ave, short min, short max, const QString& num);
    short GetAve() const { return m_nAve; }
    short GetMin() const { return m_nMin; }
    short GetMax() const { return m_nMax; }
    QString GetNum() const { return m_strNum; }

    CM00_KSXElement* m_pParent;
    short m_nAve = 1;
    short m_nMin = 1;
    short m_nMax = 1;
    QString m_strNum;
};
