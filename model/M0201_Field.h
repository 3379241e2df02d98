/*
 * Adds to the stored condition item a link to its section; the texts and their handling stay in
 * the base class.
 */
#pragma once
// One row-extraction condition: element "field" of the section "record_selection".
#include "model/M0200_StoredFieldItem.h"

class CM02_RecordSelection;

class CM0201_Field : public CM0200_StoredFieldItem {
public:
    explicit CM0201_Field(CM02_RecordSelection* owner = nullptr) : m_pParent(owner) {}
    CM0201_Field(CM02_RecordSelection* owner, const Texts& texts) : CM0200_StoredFieldItem(texts), m_pParent(owner) {}
    CM0201_Field(CM02_RecordSelection* owner, const CM0200_FieldItem& source, bool keepName)
        : CM0200_StoredFieldItem(source, keepName), m_pParent(owner)
    {
    }

    // Not owned here, and null when no section was given.
    CM02_RecordSelection* m_pParent;
};
