#pragma once
// One comparison statement of a condition definition: element "field" of a "group".
// Besides DB columns it may test processed columns, the output record number and the last record.
#include "model/M0200_FieldItem.h"

class CM070101_Group;

class CM07010101_Field : public CM0200_FieldItem {
public:
    // Without an owner: an item of a clipboard copy.
    explicit CM07010101_Field(CM070101_Group* owner = nullptr) : m_pParent(owner) {}
    CM07010101_Field(CM070101_Group* owner, const Texts& texts) : m_pParent(owner), m_texts(texts) {}
    // Copies any condition item through its getters; the name only when keepName is set.
    CM07010101_Field(CM070101_Group* owner, const CM0200_FieldItem& source, bool keepName)
        : m_pParent(owner), m_texts(CopyTexts(source, keepName))
    {
    }

    QString GetName() const override { return m_texts.m_strName; }
    QString GetObject1() const override { return m_texts.m_strObject1; }
    QString GetObject2Label() const override { return m_texts.m_strObject2Label; }
    QString GetObject2Value() const override { return m_texts.m_strObject2Value; }
    QString GetRelationalOperator() const override { return m_texts.m_strRelationalOperator; }
    const Texts& GetTexts() const { return m_texts; }

    // The comparison dialog's five texts, taken unchanged.
    void SetFromDialog(const Texts& dialog) { m_texts = dialog; }
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void UpdateFieldName(const CM0200_FieldRenamer& renamer) { RenameTexts(m_texts, renamer); }
    // True when the comparison tests the column or compares with it as a processed column.
    bool IsFieldUsed(const QString& column) const;

    CM070101_Group* m_pParent;

private:
    Texts m_texts;
};
