#pragma once
// A sample record as kept in the style sheet ("min_record", "ave_record", "max_record"):
// one field per column, in column order.
#include "model/M00_KSXElement.h"
#include "model/M0103_Field.h"

#include <memory>
#include <vector>

class CM010101_DBRecord;
class CXmlElement;

class CM0103_Record : public CM00_KSXElement {
public:
    explicit CM0103_Record(CM00_KSXElement* parent = nullptr) : m_pParent(parent) {}
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    void AddField(const QString& name, const QString& value);
    void Clear() { m_aField.clear(); }
    // One field per title: the name from `title`, the value at the same position of `values`.
    void SetFromRows(const CM010101_DBRecord& title, const CM010101_DBRecord& values);
    int GetFieldCount() const { return int(m_aField.size()); }
    const CM0103_Field& GetField(int i) const { return *m_aField[size_t(i)]; }

    CM00_KSXElement* m_pParent;
    std::vector<std::unique_ptr<CM0103_Field>> m_aField;
};
