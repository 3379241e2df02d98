#pragma once
// One end of a processed column's character range: "from" or "to" under "string_selection".
// With the flag on, the range starts after (from) or ends before (to) the num-th occurrence of the
// mark; the engine checks the values, the model keeps them as read.
#include "model/M00_KSXElement.h"

#include <QString>

class CM040202_StringSelection;
class CXmlElement;

struct CRangeMarkValues {
    short flag = 0;
    int num = 0;
    QString mark;
};

class CM04020200_Mark : public CM00_KSXElement {
public:
    explicit CM04020200_Mark(CM040202_StringSelection* owner) : m_pParent(owner) {}

    // Attributes "flag", "num", "mark"; the mark is taken as it stands.
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetFromDialog(const CRangeMarkValues& values);
    CRangeMarkValues GetValues() const { return {m_nFlag, m_nNum, m_strMark}; }

    CM040202_StringSelection* m_pParent;
    short m_nFlag = 0;
    int m_nNum = 0;
    QString m_strMark;
};
