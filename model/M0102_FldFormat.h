#pragma once
// The field definitions: element "fld_format" of the file-process section, one "order" per
// column of the input databases, in column order. A definition's index is the index of its
// column's value in every record.
#include "model/M00_KSXElement.h"
#include "model/M010201_Order.h"

#include <QList>
#include <memory>
#include <vector>

class CXmlElement;

class CM0102_FldFormat : public CM00_KSXElement {
public:
    using OrderList = std::vector<std::unique_ptr<CM010201_Order>>;

    explicit CM0102_FldFormat(CM00_KSXElement* parent = nullptr) : m_pParent(parent) {}
    CM0102_FldFormat(const CM0102_FldFormat& other);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Exact, case-sensitive name comparison; the first match wins.
    int GetOrderIndex(const QString& name) const;
    CM010201_Order* FindOrder(const QString& name) const;

    // The style-sheet use list: the first definition with ksx 1, 2, 3 ... up to the first gap.
    static QList<CM010201_Order*> UseList(const OrderList& list);
    // The typesetting sequence: the first definition holding position 1, 2, 3 ... up to the
    // first gap; a definition appears once for each position it holds.
    static QList<CM010201_Order*> LayoutSequence(const OrderList& list);
    QList<CM010201_Order*> UseList() const { return UseList(m_aOrder); }
    QList<CM010201_Order*> LayoutSequence() const { return LayoutSequence(m_aOrder); }

    // Gives the definitions the positions of the view's ordered column list (the document's own
    // definitions; one listed twice gets two positions).
    void SetLayoutOrder(const QList<CM010201_Order*>& ordered);
    // Renumbers the typesetting positions of the used columns the sequence reaches (on the view's
    // copies), then replaces this list by copies of them, num 1..n.
    void SetFromView(OrderList& working);
    // Replaces this list by copies of the input databases' working list, num 1..n.
    void CopyFromList(const OrderList& working);
    // After the input columns changed: used columns get ksx 1..k in their order, and their
    // typesetting positions become 1..m in the order of the positions they held.
    static void Normalize(OrderList& list);

    CM00_KSXElement* m_pParent;
    OrderList m_aOrder;

private:
    void ReplaceBy(const OrderList& working);
};
