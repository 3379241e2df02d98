#pragma once
// One condition definition (element "if"): an id that condition nodes of the flow refer to,
// and its group of comparisons.
#include "model/M00_KSXElement.h"
#include "model/M070101_Group.h"

#include <memory>

class CM07_IfDefinitions;
class CXmlElement;

class CM0701_If : public CM00_KSXElement {
public:
    CM0701_If(CM07_IfDefinitions* owner, int id);
    // A definition with this id whose group is a copy of the source's.
    CM0701_If(CM07_IfDefinitions* owner, const CM0701_If& source, int id);
    CM0701_If(const CM0701_If&) = delete;
    CM0701_If& operator=(const CM0701_If&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    bool IsFieldUsed(const QString& column) const { return m_pGroup->IsFieldUsed(column); }
    int GetId() const { return m_nId; }
    CM070101_Group* GetGroup() const { return m_pGroup.get(); }

    CM07_IfDefinitions* m_pParent;

private:
    friend class CM07_IfDefinitions; // assigns ids
    int m_nId;
    std::unique_ptr<CM070101_Group> m_pGroup;
};
