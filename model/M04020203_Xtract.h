#pragma once
// Extraction by character position after the range: element "xtract". "from" is the first
// character kept (from 1), "to" the number of characters kept. Characters are counted as tagged
// text counts them (a tag is one item).
#include "model/M00_KSXElement.h"

class CM040202_StringSelection;
class CXmlElement;

struct CXtractValues {
    short flag = 0;
    int from = 0;
    int to = 0;
};

class CM04020203_Xtract : public CM00_KSXElement {
public:
    explicit CM04020203_Xtract(CM040202_StringSelection* owner) : m_pParent(owner) {}

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromDialog(const CXtractValues& values);
    CXtractValues GetValues() const { return {m_nFlag, m_nFrom, m_nTo}; }

    CM040202_StringSelection* m_pParent;
    short m_nFlag = 0;
    int m_nFrom = 0;
    int m_nTo = 0;
};
