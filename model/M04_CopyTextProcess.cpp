/*
 * Copies processed columns through the clipboard as XML and brings them back either as new columns
 * or as parts for existing ones. Copy writes the chosen rows and three flags that say which parts
 * are meant. Paste reads both into this object and has to succeed before InsertCopies or PasteInto
 * is called. These two take deep copies, so the pasted columns stay unchanged and can be inserted
 * again.
 */
#include "model/M04_CopyTextProcess.h"

#include "core/ClipboardService.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M00_ClipboardCopy.h"
#include "platform/XmlElement.h"

namespace {
const QString kRoot = QStringLiteral("copy_text_process");
const QString kNewField = QStringLiteral("new_field");
const QString kStringSelection = QStringLiteral("string_selection");
const QString kConversionTable = QStringLiteral("conversion_table");
const QString kAdditionalWord = QStringLiteral("additional_word");

} // namespace

void CM04_CopyTextProcess::PrepareTables(CM0402_NewField& column)
{
    for (const auto& file : column.m_pConversionTable->m_aFile) {
        // A reference whose copy found its table in the document's cache needs no loading.
        if (file->GetTable())
            continue;
        if (file->SetTableInfo() != 0 || file->LoadTable(false) != 0) {
            ZWT_LOG(1, QStringLiteral("CM04_CopyTextProcess::PrepareTables() [ERROR] %1").arg(file->m_strFName));
            return;
        }
        file->SetFromTable();
    }
}

int CM04_CopyTextProcess::Copy(const CM04_TextProcess::FieldList& list, const QList<int>& selectedRows,
                               const QList<int>& selectedCellRows)
{
    ZWT_TRACE("CM04_CopyTextProcess::Copy");
    CXmlElement root(kRoot);
    root.SetAttribute(kStringSelection, QString::number(m_nStringSelection));
    root.SetAttribute(kConversionTable, QString::number(m_nConversionTable));
    root.SetAttribute(kAdditionalWord, QString::number(m_nAdditionalWord));
    QList<int> rows = selectedRows;
    // Selected rows take precedence. With none, only the first cell's row is copied: cells in rows
    // 4 and 2, listed in that order, give row 4.
    if (rows.isEmpty() && !selectedCellRows.isEmpty())
        rows = {selectedCellRows.first()};
    // A half-written column is never put on the clipboard, whatever was selected.
    if (CM00_ClipboardCopy::SaveRows(list, rows, root, kNewField) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Reached only when the rows were saved, so a failed copy leaves the clipboard as it was.
    CM00_ClipboardCopy::PutOnClipboard(root, CClipboardService::kProcessedColumns);
    return 0;
}

int CM04_CopyTextProcess::Paste(CKSX* document)
{
    ZWT_TRACE("CM04_CopyTextProcess::Paste");
    if (!document && CZWTApp::Instance())
        document = CZWTApp::Instance()->GetDocument();
    // Without a document the owner is null; the columns can still be read, but then have no
    // section to make their names unique.
    CM04_TextProcess* owner = document ? document->m_pTextProcess.get() : nullptr;
    const std::unique_ptr<CXmlElement> root =
        CM00_ClipboardCopy::TakeFromClipboard(CClipboardService::kProcessedColumns, kRoot);
    if (!root)
        return 1;
    m_nStringSelection = CM00_ClipboardCopy::ReadPartFlag(*root, kStringSelection);
    m_nConversionTable = CM00_ClipboardCopy::ReadPartFlag(*root, kConversionTable);
    m_nAdditionalWord = CM00_ClipboardCopy::ReadPartFlag(*root, kAdditionalWord);
    // A clipboard element with no part flag set is refused before any column is read.
    if (m_nStringSelection == 0 && m_nConversionTable == 0 && m_nAdditionalWord == 0)
        return 1;
    for (const CXmlElement* child : root->Elements()) {
        if (child->Name() != kNewField)
            continue;
        m_aNewField.push_back(std::make_unique<CM0402_NewField>(owner));
        // The failing column and those before it stay in m_aNewField, so the result has to be
        // checked before the columns are used.
        if (m_aNewField.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

void CM04_CopyTextProcess::InsertCopies(CM04_TextProcess::FieldList& list, int position) const
{
    // A position outside the list means its end: with 5 columns, both -1 and 9 become 5.
    if (position < 0 || position > int(list.size()))
        position = int(list.size());
    const QStringList pseudo = CM04_TextProcess::PseudoFieldNames();
    bool unknown = false;
    for (const auto& pasted : m_aNewField) {
        auto column = std::make_unique<CM0402_NewField>(*pasted);
        // The list already contains the copies inserted in earlier rounds, so two pasted columns
        // with the same name are also told apart.
        if (CM04_TextProcess* section = column->m_pParent)
            column->m_strName = section->MakeUniqueName(column->m_strName, list, nullptr);
        PrepareTables(*column);
        // Advancing the position keeps the pasted order: three columns inserted at 2 end up at 2,
        // 3 and 4.
        list.insert(list.begin() + position++, std::move(column));
    }
    // Looks for an input column that is neither a pseudo-column nor in the field definitions.
    // Without a document or definitions, only pseudo-columns count as known. The first unknown
    // name stops the search, so there is one report however many there are.
    for (const auto& pasted : m_aNewField) {
        const CM04_TextProcess* section = pasted->m_pParent;
        const CKSX* document = section ? section->m_pParent : nullptr;
        const CM0102_FldFormat* format =
            document && document->m_pFileProcess ? document->m_pFileProcess->m_pFldFormat.get() : nullptr;
        for (int i = 0; i < pasted->GetInFieldCount() && !unknown; ++i) {
            const QString name = pasted->GetInField(i).m_strName;
            unknown = !pseudo.contains(name) && !(format && format->GetOrderIndex(name) >= 0);
        }
    }
    if (unknown)
        CM00_ClipboardCopy::ReportEmptiedNames();
}

void CM04_CopyTextProcess::PasteInto(const std::vector<CM0402_NewField*>& targets) const
{
    if (m_aNewField.empty())
        return;
    // Only the first pasted column serves as source; its parts go to each target, and further
    // pasted columns are not used.
    const CM0402_NewField& source = *m_aNewField.front();
    for (CM0402_NewField* target : targets) {
        target->PasteParts(m_nStringSelection == 1, m_nConversionTable == 1, m_nAdditionalWord == 1, source);
        PrepareTables(*target);
    }
}
