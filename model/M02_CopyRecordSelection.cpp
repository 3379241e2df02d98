/*
 * Moves row conditions through the clipboard as an XML tree. Copying publishes the tree only after
 * the selected rows were saved into it; pasting turns its field children into conditions in
 * m_aField, from which AppendCopies fills a view's list, so Paste has to come first.
 */
#include "model/M02_CopyRecordSelection.h"

#include "core/ClipboardService.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M00_ClipboardCopy.h"
#include "platform/XmlElement.h"

namespace {
const QString kRoot = QStringLiteral("copy_record_selection");
const QString kField = QStringLiteral("field");
} // namespace

int CM02_CopyRecordSelection::Copy(const CM02_RecordSelection::FieldList& list, const QList<int>& selectedRows)
{
    ZWT_TRACE("CM02_CopyRecordSelection::Copy");
    CXmlElement root(kRoot);
    if (CM00_ClipboardCopy::SaveRows(list, selectedRows, root, kField) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    CM00_ClipboardCopy::PutOnClipboard(root, CClipboardService::kRowConditions);
    return 0;
}

int CM02_CopyRecordSelection::Paste(CKSX* document)
{
    ZWT_TRACE("CM02_CopyRecordSelection::Paste");
    if (!document && CZWTApp::Instance())
        document = CZWTApp::Instance()->GetDocument();
    // Without a document the owner is null, and the conditions are still read.
    CM02_RecordSelection* owner = document ? document->m_pRecordSelection.get() : nullptr;
    const std::unique_ptr<CXmlElement> root = CM00_ClipboardCopy::TakeFromClipboard(CClipboardService::kRowConditions, kRoot);
    // Getting no tree counts as failure and leaves the list as it was.
    if (!root)
        return 1;
    for (const CXmlElement* child : root->Elements()) {
        if (child->Name() != kField)
            continue;
        // Adds to what is already held, so a second paste on the same object would keep the first
        // one's conditions.
        m_aField.push_back(std::make_unique<CM0201_Field>(owner));
        if (m_aField.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

void CM02_CopyRecordSelection::AppendCopies(CM02_RecordSelection::FieldList& list, CM02_RecordSelection* owner,
                                            const QStringList& columns) const
{
    CM00_ClipboardCopy::AppendConditionCopies(m_aField, list, owner, columns);
}
