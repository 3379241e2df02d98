#pragma once
// A condition node: points to the condition definition it tests; its children run when it holds.
#include "model/M0500_LinkedItem.h"

class CM0500_NodeRegistry;
class CM0701_If;

class CM0503_If : public CM0500_LinkedItem<CM0701_If> {
public:
    CM0503_If(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent);
    CM0503_If(const CM0503_If& source, CM0500_StyleItem* parent, bool shortcut);

    int OpenKSX(const CXmlElement& node, CM0500_NodeRegistry* target = nullptr, bool treeState = false);
    int Save(CXmlElement& element, bool treeState = false) const;
    // As for statements, compared with condition nodes only.
    void MakeUniqueName();
    // The condition view's name (the view gives it to the node and to each of its shortcuts).
    void SetFromView(const QString& name) { m_strName = name; }
};
