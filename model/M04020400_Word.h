#pragma once
// A text added before or after a processed column's value: "prefix" or "suffix" under
// "additional_word". The text is stored escaped for tagged text.
#include "model/M00_KSXElement.h"

#include <QString>

class CM040204_AdditionalWord;
class CXmlElement;

struct CWordValues {
    QString word;
    short ifEmpty = 0; // 1: added also to an empty value
};

class CM04020400_Word : public CM00_KSXElement {
public:
    explicit CM04020400_Word(CM040204_AdditionalWord* owner) : m_pParent(owner) {}

    // Attributes "word" (unescaped) and "if_empty".
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromDialog(const CWordValues& values);
    CWordValues GetValues() const { return {m_strWord, m_nIfEmpty}; }

    CM040204_AdditionalWord* m_pParent;
    QString m_strWord;
    short m_nIfEmpty = 0;
};
