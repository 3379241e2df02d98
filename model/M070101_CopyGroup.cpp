/*
 * Moves comparisons through the clipboard as XML: Copy saves the selected rows under a root
 * element, Paste reads them into this object's own list, and AppendCopies then copies them into a
 * view's list. Paste has to succeed before AppendCopies has anything to add.
 */
#include "model/M070101_CopyGroup.h"

#include "core/ClipboardService.h"
#include "core/TraceLog.h"
#include "model/M00_ClipboardCopy.h"
#include "platform/XmlElement.h"

namespace {
const QString kRoot = QStringLiteral("copy_group");
const QString kField = QStringLiteral("field");
} // namespace

int CM070101_CopyGroup::Copy(const CM070101_Group::FieldList& list, const QList<int>& selectedRows)
{
    ZWT_TRACE("CM070101_CopyGroup::Copy");
    CXmlElement root(kRoot);
    if (CM00_ClipboardCopy::SaveRows(list, selectedRows, root, kField) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Reached only after all selected rows were saved, so a bad row never replaces the clipboard
    // with half a selection.
    CM00_ClipboardCopy::PutOnClipboard(root, CClipboardService::kConditionGroups);
    return 0;
}

// Appends to what an earlier Paste left here. On a failing comparison, those read before it remain
// in the list.
int CM070101_CopyGroup::Paste()
{
    ZWT_TRACE("CM070101_CopyGroup::Paste");
    const std::unique_ptr<CXmlElement> root = CM00_ClipboardCopy::TakeFromClipboard(CClipboardService::kConditionGroups, kRoot);
    if (!root)
        return 1;
    for (const CXmlElement* child : root->Elements()) {
        if (child->Name() != kField)
            continue;
        m_aField.push_back(std::make_unique<CM07010101_Field>(nullptr));
        if (m_aField.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

void CM070101_CopyGroup::AppendCopies(CM070101_Group::FieldList& list, CM070101_Group* owner, const QStringList& columns) const
{
    CM00_ClipboardCopy::AppendConditionCopies(m_aField, list, owner, columns);
}
