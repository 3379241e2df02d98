#pragma once
// The working list of a condition-list editor for one item class: row-extraction conditions
// (CM0201_Field under CM02_RecordSelection, clipboard CM02_CopyRecordSelection) or the comparisons
// of a condition definition (CM07010101_Field under CM070101_Group, clipboard CM070101_CopyGroup).
// The items are the view's own copies; the owner is looked up when an item is made, never kept.
#include "views/ConditionListEditor.h"

#include <memory>
#include <vector>

template <class Field, class Owner, class ClipboardCopy>
class CConditionList : public CConditionListEditor {
public:
    using FieldList = std::vector<std::unique_ptr<Field>>;

    CConditionList(QWidget* view, const Controls& controls, int deleteTextId, int captionId, DialogFunction dialog,
                   std::function<QStringList()> knownColumns, std::function<Owner*()> owner)
        : CConditionListEditor(view, controls, deleteTextId, captionId, std::move(dialog), std::move(knownColumns)),
          m_owner(std::move(owner))
    {
    }

    // Empties the list and forgets the remembered rows (a new load).
    void Clear()
    {
        m_aFields.clear();
        ForgetCopiedRows();
    }
    // Appends a copy of a condition, its column name kept.
    void Append(const CM0200_FieldItem& source) { m_aFields.push_back(std::make_unique<Field>(m_owner(), source, true)); }
    // Copies of the list, names kept, for the model to take.
    FieldList Copies(Owner* owner) const
    {
        FieldList copies;
        for (const auto& field : m_aFields)
            copies.push_back(std::make_unique<Field>(owner, *field, true));
        return copies;
    }
    const FieldList& Fields() const { return m_aFields; }

protected:
    int Count() const override { return int(m_aFields.size()); }
    const CM0200_FieldItem& At(int index) const override { return *m_aFields.at(size_t(index)); }
    void InsertNew(int index, const CM0200_FieldItem::Texts& texts) override
    {
        m_aFields.insert(m_aFields.begin() + index, std::make_unique<Field>(m_owner(), texts));
    }
    void ChangeAt(int index, const CM0200_FieldItem::Texts& texts) override { m_aFields.at(size_t(index))->SetFromDialog(texts); }
    void EraseAt(int index) override { m_aFields.erase(m_aFields.begin() + index); }
    void CopyRows(const QList<int>& rows) override { ClipboardCopy().Copy(m_aFields, rows); }
    bool PasteCopies() override
    {
        ClipboardCopy copy;
        if (copy.Paste() != 0)
            return false;
        BeforePaste();
        FieldList pasted;
        copy.AppendCopies(pasted, m_owner(), KnownColumns()); // 390 once for emptied names
        for (auto& field : pasted) {
            const int index = InsertIndex();
            m_aFields.insert(m_aFields.begin() + index, std::move(field));
            ShowInserted(index);
        }
        return true;
    }

private:
    std::function<Owner*()> m_owner;
    FieldList m_aFields;
};
