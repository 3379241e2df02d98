#pragma once
// Row-extraction conditions on the clipboard (format 517, root "copy_record_selection"). A view
// makes one for one copy or one paste.
#include "model/M00_KSXElement.h"
#include "model/M02_RecordSelection.h"

#include <QList>
#include <QStringList>

class CKSX;

class CM02_CopyRecordSelection : public CM00_KSXElement {
public:
    CM02_CopyRecordSelection() = default;

    // Writes the conditions of the selected rows (counted from 1, in selection order).
    // 0 success, 1 when a row is outside the list or a condition fails to save (clipboard unchanged).
    int Copy(const CM02_RecordSelection::FieldList& list, const QList<int>& selectedRows);
    // Reads the clipboard into this list; the conditions belong to the document's section (the
    // application's document when none is given). The document itself is not changed.
    int Paste(CKSX* document = nullptr);

    int GetCount() const { return int(m_aField.size()); }
    CM0201_Field* GetField(int index) const { return m_aField.at(size_t(index)).get(); }
    // Appends copies of the pasted conditions to a view's list; a name no offered column has is
    // emptied, and message 390 says so once.
    void AppendCopies(CM02_RecordSelection::FieldList& list, CM02_RecordSelection* owner, const QStringList& columns) const;

private:
    CM02_RecordSelection::FieldList m_aField;
};
