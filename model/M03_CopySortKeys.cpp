/*
 * Carries sort keys over the clipboard as XML, with three flags telling which parts count. Copy
 * writes the flags and the chosen keys; Paste reads both back into m_aField, which AppendCopies
 * and PasteInto then use as their source. Paste must therefore succeed before either of them is
 * called. Tables travel only as references, so their data is attached again in the receiving keys.
 */
#include "model/M03_CopySortKeys.h"

#include "core/ClipboardService.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M00_ClipboardCopy.h"
#include "platform/XmlElement.h"

namespace {
const QString kRoot = QStringLiteral("copy_sort_keys");
const QString kField = QStringLiteral("field");
const QString kName = QStringLiteral("name");
const QString kOrder = QStringLiteral("order");
const QString kConversionTable = QStringLiteral("conversion_table");

// Attaches the copied tables; a table that fails keeps its values without data.
void PrepareTables(CM0301_Field& key)
{
    for (const auto& table : key.m_aConversionTable) {
        if (table->SetTableInfo() != 0 || table->LoadTable(false) != 0) {
            ZWT_LOG(1, QStringLiteral("CM03_CopySortKeys::PrepareTables() [ERROR] %1").arg(table->m_strFName));
            return;
        }
        // Runs after a successful load because it takes the sheet, encoding, format and columns
        // from the attached table.
        table->SetFromTable();
    }
}
} // namespace

int CM03_CopySortKeys::Copy(const KeyList& keys, const QList<int>& selectedRows, const QList<int>& selectedCellRows)
{
    ZWT_TRACE("CM03_CopySortKeys::Copy");
    CXmlElement root(kRoot);
    root.SetAttribute(kName, QString::number(m_nName));
    root.SetAttribute(kOrder, QString::number(m_nOrder));
    root.SetAttribute(kConversionTable, QString::number(m_nConversionTable));
    // Whole rows win over cells: rows 3, 1 give the third key and then the first, while cells in
    // rows 4 and 6 alone give just the key of row 4.
    QList<int> rows = selectedRows;
    if (rows.isEmpty() && !selectedCellRows.isEmpty())
        rows = {selectedCellRows.first()};
    // The XML is completed before the clipboard is touched, so a failure here leaves the old
    // contents in place.
    if (CM00_ClipboardCopy::SaveRows(keys, rows, root, kField) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    CM00_ClipboardCopy::PutOnClipboard(root, CClipboardService::kSortKeys);
    return 0;
}

int CM03_CopySortKeys::Paste(CKSX* document)
{
    ZWT_TRACE("CM03_CopySortKeys::Paste");
    if (!document && CZWTApp::Instance())
        document = CZWTApp::Instance()->GetDocument();
    // May be null; the pasted tables then find their document through the base class's
    // GetDocument.
    CM03_SortKeys* owner = document ? document->m_pSortKeys.get() : nullptr;
    const std::unique_ptr<CXmlElement> root = CM00_ClipboardCopy::TakeFromClipboard(CClipboardService::kSortKeys, kRoot);
    if (!root)
        return 1;
    m_nName = CM00_ClipboardCopy::ReadPartFlag(*root, kName);
    m_nOrder = CM00_ClipboardCopy::ReadPartFlag(*root, kOrder);
    m_nConversionTable = CM00_ClipboardCopy::ReadPartFlag(*root, kConversionTable);
    if (m_nName == 0 && m_nOrder == 0 && m_nConversionTable == 0)
        return 1;
    for (const CXmlElement* child : root->Elements()) {
        if (child->Name() != kField)
            continue;
        m_aField.push_back(std::make_unique<CM0301_Field>(owner));
        if (m_aField.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

void CM03_CopySortKeys::AppendCopies(KeyList& keys, const QStringList& columns) const
{
    bool emptied = false;
    for (const auto& key : m_aField) {
        // With columns A and B offered, a key on C is appended with an empty name and counts as
        // emptied; a key whose name was already empty does not.
        const bool keep = columns.contains(key->GetName());
        emptied = emptied || (!keep && !key->GetName().isEmpty());
        // The copy keeps the pasted key's owner, so its tables are attached in the document that
        // Paste was given.
        keys.push_back(std::make_unique<CM0301_Field>(*key, keep));
        PrepareTables(*keys.back());
    }
    if (emptied)
        CM00_ClipboardCopy::ReportEmptiedNames();
}

void CM03_CopySortKeys::PasteInto(const std::vector<CM0301_Field*>& targets, const QStringList& columns) const
{
    if (m_aField.empty())
        return;
    // Further pasted keys are ignored, since each target takes its parts from this one.
    const CM0301_Field& source = *m_aField.front();
    const bool keep = columns.contains(source.GetName());
    for (CM0301_Field* target : targets) {
        target->PasteParts(m_nName == 1, m_nOrder == 1, m_nConversionTable == 1, source, keep);
        // Only newly copied tables need attaching; a target that keeps its own tables is left
        // alone.
        if (m_nConversionTable == 1)
            PrepareTables(*target);
    }
}
