#pragma once
// One row-extraction condition: element "field" of the section "record_selection".
#include "model/M0200_FieldItem.h"

class CM02_RecordSelection;

class CM0201_Field : public CM0200_FieldItem {
public:
    explicit CM0201_Field(CM02_RecordSelection* owner = nullptr) : m_pParent(owner) {}
    CM0201_Field(CM02_RecordSelection* owner, const Texts& texts) : m_pParent(owner), m_texts(texts) {}
    // Copies any condition item through its getters; the name only when keepName is set.
    CM0201_Field(CM02_RecordSelection* owner, const CM0200_FieldItem& source, bool keepName)
        : m_pParent(owner), m_texts(CopyTexts(source, keepName))
    {
    }

    QString GetName() const override { return m_texts.m_strName; }
    QString GetObject1() const override { return m_texts.m_strObject1; }
    QString GetObject2Label() const override { return m_texts.m_strObject2Label; }
    QString GetObject2Value() const override { return m_texts.m_strObject2Value; }
    QString GetRelationalOperator() const override { return m_texts.m_strRelationalOperator; }
    const Texts& GetTexts() const { return m_texts; }

    // The condition dialog's five texts, taken unchanged.
    void SetFromDialog(const Texts& dialog) { m_texts = dialog; }
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void UpdateFieldName(const CM0200_FieldRenamer& renamer) { RenameTexts(m_texts, renamer); }

    CM02_RecordSelection* m_pParent;

private:
    Texts m_texts;
};
