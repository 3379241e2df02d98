#pragma once
// The condition definitions section ("if_definitions"): the definitions that condition nodes
// of the procedure flow refer to by id. Ids read from a file are kept as they stand (gaps,
// duplicates, 0); new and adopted definitions always get an id no other definition has, and
// DeleteUnusedIf renumbers the list 1..n.
#include "model/M00_KSXElement.h"
#include "model/M0701_If.h"

#include <memory>
#include <vector>

class CKSX;
class CM07_IfUsage;
class CXmlElement;

class CM07_IfDefinitions : public CM00_KSXElement {
public:
    explicit CM07_IfDefinitions(CKSX* owner = nullptr) : m_pParent(owner) {}
    CM07_IfDefinitions(const CM07_IfDefinitions&) = delete;
    CM07_IfDefinitions& operator=(const CM07_IfDefinitions&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Appends a new definition with an empty group (and) under GetNewId().
    CM0701_If* CreateIf();
    // Appends a definition made by the caller and keeps its id, unless that id is below 1 or
    // taken: then it gets GetNewId(). Returns the definition, now owned by this section.
    CM0701_If* AddIf(std::unique_ptr<CM0701_If> definition);
    // The id for a new definition: the last definition's id + 1; when that is taken (or out of
    // range), the highest id + 1; 1 for an empty list.
    int GetNewId() const;
    // Deletes the definitions no condition node uses and renumbers the rest 1..n in order.
    // The flow then copies the new ids into its nodes.
    void DeleteUnusedIf(const CM07_IfUsage& usage);
    void Clear() { m_aIf.clear(); }

    bool IsFieldUsed(const QString& column) const;
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    int GetIfCount() const { return int(m_aIf.size()); }
    CM0701_If* GetIf(int index) const { return m_aIf.at(size_t(index)).get(); }
    // The first definition with this id, or null.
    CM0701_If* FindIf(int id) const;

    CKSX* m_pParent;

private:
    bool IsIdTaken(int id) const { return FindIf(id) != nullptr; }
    std::vector<std::unique_ptr<CM0701_If>> m_aIf;
};
