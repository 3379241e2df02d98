#pragma once
// A style statement node: points to the style definition whose text it contributes.
#include "model/M0500_LinkedItem.h"

class CM0602_StyleBun;

class CM0501_StyleBun : public CM0500_LinkedItem<CM0602_StyleBun> {
public:
    CM0501_StyleBun(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent);
    CM0501_StyleBun(const CM0501_StyleBun& source, CM0500_StyleItem* parent, bool shortcut);

    int OpenKSX(const CXmlElement& node, bool treeState = false);
    int Save(CXmlElement& element, bool treeState = false) const;
    // Gives a copied own node a name no other own statement node has (the copy suffix, then a
    // number); shortcuts and empty names stay.
    void MakeUniqueName();
    // The statement view's name (the view gives it to the node and to each of its shortcuts).
    void SetFromView(const QString& name) { m_strName = name; }
};
