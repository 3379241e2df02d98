#pragma once
// The sort keys section ("sort_keys"): the keys in output order.
#include "model/M00_KSXElement.h"
#include "model/M0301_Field.h"

#include <memory>
#include <vector>

class CKSX;
class CM0200_FieldRenamer;
class CXmlElement;
struct CSortViewValues;

class CM03_SortKeys : public CM00_KSXElement {
public:
    explicit CM03_SortKeys(CKSX* owner);
    ~CM03_SortKeys() override;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Replaces every key by a copy of the view's keys and numbers them 1, 2, ...
    void SetFromView(const CSortViewValues& view);
    // Every key's column takes its new name.
    void UpdateFieldName(const CM0200_FieldRenamer& renamer);

    int GetCount() const { return int(m_aField.size()); }
    CM0301_Field* GetField(int index) const { return m_aField.at(size_t(index)).get(); }

    CKSX* m_pParent;
    std::vector<std::unique_ptr<CM0301_Field>> m_aField;
};
