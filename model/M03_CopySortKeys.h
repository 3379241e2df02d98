#pragma once
// Sort keys on the clipboard (format 513, root "copy_sort_keys"), whole or only some parts: the
// three part flags say which of column name, direction and conversion tables count.
#include "model/M00_KSXElement.h"
#include "model/M0301_Field.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

class CKSX;

class CM03_CopySortKeys : public CM00_KSXElement {
public:
    using KeyList = std::vector<std::unique_ptr<CM0301_Field>>;

    CM03_CopySortKeys() = default;

    // Writes the part flags and the keys: the selected whole rows (counted from 1, in selection
    // order), else the row of the first selected cell, else none. The view sets the flags first.
    // 0 success, 1 when a row is outside the list or a key fails to save (clipboard unchanged).
    int Copy(const KeyList& keys, const QList<int>& selectedRows, const QList<int>& selectedCellRows);
    // Reads the flags and the keys; the keys belong to the document's sort-key section (the
    // application's document when none is given). 1 also when no part flag is set.
    int Paste(CKSX* document = nullptr);

    int GetCount() const { return int(m_aField.size()); }
    CM0301_Field* GetField(int index) const { return m_aField.at(size_t(index)).get(); }
    bool IsWhole() const { return m_nName == 1 && m_nOrder == 1 && m_nConversionTable == 1; }

    // Whole keys: appends copies to a view's list; a name no offered column has is emptied, and
    // message 390 says so once. The copies' tables are attached to their document's cache.
    void AppendCopies(KeyList& keys, const QStringList& columns) const;
    // Parts: every target key takes the flagged parts of the first pasted key.
    void PasteInto(const std::vector<CM0301_Field*>& targets, const QStringList& columns) const;

    short m_nName = 0;
    short m_nOrder = 0;
    short m_nConversionTable = 0;

private:
    KeyList m_aField;
};
