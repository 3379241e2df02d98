#pragma once
// A condition item that keeps its five texts itself (row-extraction conditions and the comparisons
// of condition definitions): the getters, the element form and renaming over those texts.
#include "model/M0200_FieldItem.h"

class CM0200_StoredFieldItem : public CM0200_FieldItem {
public:
    CM0200_StoredFieldItem() = default;
    explicit CM0200_StoredFieldItem(const Texts& texts) : m_texts(texts) {}
    // Copies any condition item through its getters; the name only when keepName is set.
    CM0200_StoredFieldItem(const CM0200_FieldItem& source, bool keepName) : m_texts(CopyTexts(source, keepName)) {}

    QString GetName() const override { return m_texts.m_strName; }
    QString GetObject1() const override { return m_texts.m_strObject1; }
    QString GetObject2Label() const override { return m_texts.m_strObject2Label; }
    QString GetObject2Value() const override { return m_texts.m_strObject2Value; }
    QString GetRelationalOperator() const override { return m_texts.m_strRelationalOperator; }
    const Texts& GetTexts() const { return m_texts; }

    // The dialog's five texts, taken unchanged.
    void SetFromDialog(const Texts& dialog) { m_texts = dialog; }
    int OpenKSX(const CXmlElement& node)
    {
        LoadTexts(node, m_texts);
        return 0;
    }
    int Save(CXmlElement& element) const
    {
        SaveTexts(m_texts, element);
        return 0;
    }
    void UpdateFieldName(const CM0200_FieldRenamer& renamer) { RenameTexts(m_texts, renamer); }

protected:
    Texts m_texts;
};
