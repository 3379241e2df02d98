#pragma once
// Comparisons of a condition definition on the clipboard (format 518, root "copy_group"). Pasted
// comparisons have no owner until a view copies them into its own list.
#include "model/M00_KSXElement.h"
#include "model/M070101_Group.h"

#include <QList>
#include <QStringList>

class CM070101_CopyGroup : public CM00_KSXElement {
public:
    CM070101_CopyGroup() = default;

    // Writes the comparisons of the selected rows (counted from 1, in selection order).
    // 0 success, 1 when a row is outside the list or a comparison fails to save (clipboard unchanged).
    int Copy(const CM070101_Group::FieldList& list, const QList<int>& selectedRows);
    // Reads the clipboard into this list.
    int Paste();

    int GetCount() const { return int(m_aField.size()); }
    CM07010101_Field* GetField(int index) const { return m_aField.at(size_t(index)).get(); }
    // Appends copies of the pasted comparisons to a view's list; a name no offered column has is
    // emptied, and message 390 says so once.
    void AppendCopies(CM070101_Group::FieldList& list, CM070101_Group* owner, const QStringList& columns) const;

private:
    CM070101_Group::FieldList m_aField;
};
