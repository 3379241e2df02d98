#pragma once
// A branch node: runs its conditions in order and stops after the first that holds.
#include "model/M0500_StyleItem.h"

#include <QString>

class CM0500_NodeRegistry;

class CM0502_Branch : public CM0500_StyleItem {
public:
    CM0502_Branch(CM05_ProcedureFlow* flow, CM0500_StyleItem* parent);

    int OpenKSX(const CXmlElement& node, CM0500_NodeRegistry* target = nullptr, bool treeState = false);
    int Save(CXmlElement& element, bool treeState = false) const;

    // The branch view's comment.
    void SetFromView(const QString& comment) { m_strComment = comment; }

    QString m_strComment;
};
