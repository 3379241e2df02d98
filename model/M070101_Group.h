#pragma once
// The comparisons of a condition definition (element "group"), joined by and (0) or or (1).
#include "model/M00_KSXElement.h"
#include "model/M07010101_Field.h"

#include <memory>
#include <vector>

class CM0701_If;
class CXmlElement;

class CM070101_Group : public CM00_KSXElement {
public:
    using FieldList = std::vector<std::unique_ptr<CM07010101_Field>>;
    // What the condition view hands over when it commits: the and/or choice of the shown
    // definition and its own copies of the comparisons, in its order.
    struct ViewValues {
        short m_nLogicalOperator = 0;
        FieldList m_aFields;
    };

    explicit CM070101_Group(CM0701_If* owner = nullptr) : m_pParent(owner) {}
    // The source's and/or choice and copies, with names, of its comparisons.
    CM070101_Group(CM0701_If* owner, const CM070101_Group& source);
    CM070101_Group(const CM070101_Group&) = delete;
    CM070101_Group& operator=(const CM070101_Group&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    void SetFromView(const ViewValues& view);
    CM07010101_Field* AddField(const QString& name, const QString& object1, const QString& object2Label,
                               const QString& object2Value, const QString& relationalOperator);
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);
    bool IsFieldUsed(const QString& column) const;

    short GetLogicalOperator() const { return m_nLogicalOperator; }
    void SetLogicalOperator(short logicalOperator) { m_nLogicalOperator = logicalOperator; }
    int GetFieldCount() const { return int(m_aFields.size()); }
    CM07010101_Field* GetField(int index) const { return m_aFields.at(size_t(index)).get(); }

    CM0701_If* m_pParent;

private:
    void CopyFields(const FieldList& source);

    short m_nLogicalOperator = 0;
    FieldList m_aFields;
};
