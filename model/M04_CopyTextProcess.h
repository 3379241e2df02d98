#pragma once
// Processed columns on the clipboard (format 514, root "copy_text_process"), whole or only some
// parts: the flags say whether string selection, conversion tables and prefix and suffix count.
#include "model/M00_KSXElement.h"
#include "model/M04_TextProcess.h"

#include <QList>
#include <memory>
#include <vector>

class CKSX;

class CM04_CopyTextProcess : public CM00_KSXElement {
public:
    CM04_CopyTextProcess() = default;

    // Writes the part flags and the columns: the selected whole rows (counted from 1, in selection
    // order), else the row of the first selected cell, else none. The view sets the flags first.
    // 0 success; 1 when a row is outside the list or a column fails to save, and the clipboard
    // stays as it was.
    int Copy(const CM04_TextProcess::FieldList& list, const QList<int>& selectedRows, const QList<int>& selectedCellRows);
    // Reads the flags and the columns; the columns belong to the document's section (the
    // application's document when none is given). 1 also when no part flag is set.
    int Paste(CKSX* document = nullptr);

    int GetCount() const { return int(m_aNewField.size()); }
    CM0402_NewField* GetNewField(int index) const { return m_aNewField.at(size_t(index)).get(); }
    bool IsWhole() const { return m_nStringSelection == 1 && m_nConversionTable == 1 && m_nAdditionalWord == 1; }

    // Whole columns: inserts copies into a view's list at `position` (appended when out of range),
    // each under a unique name and with its tables attached. Message 390 once when an input
    // column names neither a column of the field definitions nor a pseudo-column.
    void InsertCopies(CM04_TextProcess::FieldList& list, int position) const;
    // Parts: every target column takes the flagged parts of the first pasted column.
    void PasteInto(const std::vector<CM0402_NewField*>& targets) const;
    // Attaches the column's tables not attached yet; the first that fails ends the preparation.
    static void PrepareTables(CM0402_NewField& column);

    short m_nStringSelection = 0;
    short m_nConversionTable = 0;
    short m_nAdditionalWord = 0;

private:
    CM04_TextProcess::FieldList m_aNewField;
};
