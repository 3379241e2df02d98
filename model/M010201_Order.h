#pragma once
// One column of the input databases as the style sheet sees it: element "order".
#include "model/M00_KSXElement.h"

#include <QList>
#include <QString>

class CM0102_FldFormat;
class CXmlElement;

class CM010201_Order : public CM00_KSXElement {
public:
    explicit CM010201_Order(CM0102_FldFormat* parent);
    CM010201_Order(CM0102_FldFormat* parent, const QString& name, int ksx);
    CM010201_Order(const CM010201_Order& other) = default;
    CM010201_Order& operator=(const CM010201_Order& other) = default;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Appends the positions of a comma list ("2,,5," gives 2 and 5; empty tokens are skipped).
    void ParseLayoutList(const QString& text);
    bool HasLayoutOrder(int position) const { return m_aLayout.contains(position); }
    QString GetName() const { return m_strName; }

    CM0102_FldFormat* m_pParent;
    int m_nNum = 0;          // 1-based position among all definitions
    int m_nKSX = 0;          // position in the style-sheet use list; below 1: not used
    QList<int> m_aLayout;    // positions in the typesetting sequence
    QString m_strName;
};
