#pragma once
// The row-extraction section ("record_selection"): the conditions an input record must pass,
// joined by and (0, all must hold) or or (1, one suffices), in the order of the file and the view.
#include "model/M00_KSXElement.h"
#include "model/M0201_Field.h"

#include <memory>
#include <vector>

class CKSX;
class CXmlElement;

class CM02_RecordSelection : public CM00_KSXElement {
public:
    using FieldList = std::vector<std::unique_ptr<CM0201_Field>>;
    // What the row-extraction view hands over when it commits: its and/or choice and its own
    // copies of the conditions, in its order.
    struct ViewValues {
        short m_nLogicalOperator = 0;
        FieldList m_aFields;
    };

    explicit CM02_RecordSelection(CKSX* owner = nullptr) : m_pParent(owner) {}

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    // Replaces the and/or choice and every condition by copies of the view's.
    void SetFromView(const ViewValues& view);
    CM0201_Field* AddField(const QString& name, const QString& object1, const QString& object2Label,
                           const QString& object2Value, const QString& relationalOperator);
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    short GetLogicalOperator() const { return m_nLogicalOperator; }
    int GetFieldCount() const { return int(m_aFields.size()); }
    CM0201_Field* GetField(int index) const { return m_aFields.at(size_t(index)).get(); }

    CKSX* m_pParent;

private:
    short m_nLogicalOperator = 0;
    FieldList m_aFields;
};
