/*
 * Opens the dialog that fits a clicked column reference and stores an accepted result in the text
 * process. Launch tries the name as an input column first; if it is none, or that dialog is not
 * accepted, control falls through to the search among the processed columns. Only the first path
 * rewrites the reference in the editor.
 */
#include "views/StatementColumnLauncher.h"

#include "dialogs/D210_Dialog.h"
#include "model/KSX.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "views/StyleEditCtrlEx.h"
#include "views/V52_FormView.h"

namespace {
QStringList ProcessedNames(const CM04_TextProcess& process)
{
    QStringList names;
    for (int k = 0; k < process.GetCount(); ++k)
        names.append(process.GetNewField(k)->GetName());
    return names;
}

// Widens the selected name to its whole reference, brackets included.
void SelectWholeReference(CStyleEditCtrlEx& editor)
{
    // In a(Qty)b with Qty selected the range is 2 to 5; the brackets at 1 and 5 widen it to 1 to
    // 6.
    const QTextCursor cursor = editor.textCursor();
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    if (editor.GetCharKindBefore(start) == CStyleEditCtrl::kBracket)
        --start;
    if (editor.GetCharKindAfter(end) == CStyleEditCtrl::kBracket)
        ++end;
    editor.SelectRange(start, end);
}
} // namespace

bool CStatementColumnLauncher::Launch(CKSX& document, CV52_FormView& view, const QString& name)
{
    CM04_TextProcess& process = *document.m_pTextProcess;
    if (document.m_pFileProcess->m_pFldFormat->GetOrderIndex(name) >= 0) {
        CNewFieldDialogValues values;
        if (CD210_Dialog::Run(document, values, ProcessedNames(process), &view, CD210_Dialog::kCompoundPage, false, name) ==
            QDialog::Accepted) {
            auto field = std::make_unique<CM0402_NewField>(&process);
            field->SetFromDialog(values);
            // Read before the move below, which leaves the pointer empty.
            const QString newName = field->GetName();
            process.AddNewField(std::move(field));
            // CStyleEditCtrl::InsertFieldName does nothing while a selection end touches a name,
            // so the selection must reach past both brackets.
            SelectWholeReference(*view.Editor());
            view.InsertFieldName(newName);
            return true;
        }
    }
    for (int k = process.GetCount() - 1; k >= 0; --k) {
        CM0402_NewField& field = *process.GetNewField(k);
        if (field.GetName() != name)
            continue;
        // The dialog works on these values, and the field takes them back only after OK.
        CNewFieldDialogValues values = field.GetDialogValues();
        if (CD210_Dialog::Run(document, values, ProcessedNames(process), &view, CD210_Dialog::kCompoundPage, true, QString()) !=
            QDialog::Accepted)
            return false;
        field.SetFromDialog(values);
        return true;
    }
    return false;
}
