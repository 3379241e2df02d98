#pragma once
// One comparison statement of a condition definition: element "field" of a "group".
// Besides DB columns it may test processed columns, the output record number and the last record.
#include "model/M0200_StoredFieldItem.h"

class CM070101_Group;

class CM07010101_Field : public CM0200_StoredFieldItem {
public:
    // Without an owner: an item of a clipboard copy.
    explicit CM07010101_Field(CM070101_Group* owner = nullptr) : m_pParent(owner) {}
    CM07010101_Field(CM070101_Group* owner, const Texts& texts) : CM0200_StoredFieldItem(texts), m_pParent(owner) {}
    CM07010101_Field(CM070101_Group* owner, const CM0200_FieldItem& source, bool keepName)
        : CM0200_StoredFieldItem(source, keepName), m_pParent(owner)
    {
    }

    // True when the comparison tests the column or compares with it as a processed column.
    bool IsFieldUsed(const QString& column) const;

    CM070101_Group* m_pParent;
};
