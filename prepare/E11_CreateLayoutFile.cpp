/*
 * Writes the tagged sample text from the document's settings and records. The constructor collects
 * the elements, the tag templates and the placeholder words; ExecProc opens the file, writes the
 * sample blocks and then the chosen records, and commits. Both kinds of block go through
 * WriteBlock, which fills the record tag once and the field tag for each column of the layout
 * sequence. The sample values come from the CE11_CreateSampleDB object, so that object must have
 * done its work before ExecProc is called.
 */
#include "prepare/E11_CreateLayoutFile.h"

#include "core/TagTextEscape.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_UseRecord.h"

// The element pointers are borrowed from the document, which must outlive this object. Whatever is
// absent stays null or empty, and ExecProc copes with that. The layout order and the templates are
// fetched here, so a later change of the sequence or the tags needs a new object.
CE11_CreateLayoutFile::CE11_CreateLayoutFile(const CE11_CreateSampleDB* sampleDB, const CE11_UseRecord* useRecord,
                                             CKSX* doc)
    : m_pCreateSampleDB(sampleDB), m_pUseRecord(useRecord)
{
    CZWTApp* app = CZWTApp::Instance();
    if (!doc && app)
        doc = app->GetDocument();
    m_pINI = app ? app->GetINI() : nullptr;
    if (doc && doc->m_pFileProcess) {
        m_pOrgDB = doc->m_pFileProcess->m_pOrgDB.get();
        m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        m_pSampleRecord = doc->m_pFileProcess->m_pSampleRecord.get();
    }
    if (m_pOrgDB)
        m_aRecords = m_pOrgDB->GetAllRecords();
    if (m_pFldFormat)
        m_aLayoutOrder = m_pFldFormat->LayoutSequence();
    if (doc && doc->m_pInitial) {
        m_pSampleText = &doc->m_pInitial->m_SampleText;
        m_strRecordTag = doc->m_pInitial->m_SampleRecord.GetComment();
        m_strFieldTag = doc->m_pInitial->m_SampleField.GetComment();
    }
    if (m_pINI) {
        // The second part has no element of its own; it is held escaped like the ini's templates.
        m_strRecordTag += UnescapeTagText(m_pINI->GetSampleRecordComment2());
        m_strRcNo = m_pINI->GetSysRepWordRcNo();
        m_strFieldName = m_pINI->GetSysRepWordFieldName();
        m_strFieldData = m_pINI->GetSysRepWordFieldData();
    }
}

CE11_CreateLayoutFile::~CE11_CreateLayoutFile() = default;

int CE11_CreateLayoutFile::ExecProc()
{
    ZWT_TRACE("CE11_CreateLayoutFile::ExecProc");
    const QString path = CE01_CheckExportFile::ResolvePath(m_pSampleText ? m_pSampleText->GetValue() : QString());
    CUtf16TextFile file;
    // A document without a sample text setting may also end here, since an unresolved path counts
    // as a failure just like a file that cannot be opened.
    if (path.isEmpty() || file.Open(path) != 0) {
        ZWT_LOG(1, QStringLiteral("CE11_CreateLayoutFile::ExecProc() [ERROR] %1").arg(path));
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Both objects are needed: one says which blocks are switched on, the other supplies the
    // values. The empty record passed along is not read, because WriteBlock prefers the value
    // list.
    if (m_pSampleRecord && m_pCreateSampleDB) {
        if (m_pSampleRecord->GetMin())
            WriteBlock(file, QStringLiteral("最小レコード"), &m_pCreateSampleDB->GetMinValues(), {});
        if (m_pSampleRecord->GetAve())
            WriteBlock(file, QStringLiteral("平均レコード"), &m_pCreateSampleDB->GetAveValues(), {});
        if (m_pSampleRecord->GetMax())
            WriteBlock(file, QStringLiteral("最大レコード"), &m_pCreateSampleDB->GetMaxValues(), {});
    }
    if (m_pUseRecord) {
        // Each entry k is a range of record indexes counted from 0, both ends included. Indexes
        // outside the record list are passed over, so a choice that no longer fits the data does
        // not stop the export.
        for (int k = 0; k < m_pUseRecord->GetCount(); ++k)
            for (int i = m_pUseRecord->GetFirstIndex(k); i <= m_pUseRecord->GetLastIndex(k); ++i)
                if (i >= 0 && size_t(i) < m_aRecords.size())
                    WriteBlock(file, CE11_UseRecord::GetRecordLabel(m_pOrgDB, i), nullptr, m_aRecords[size_t(i)]);
    }
    // Writing is only known to have succeeded once Commit returns 0, so the result must not be
    // taken from the blocks before it.
    if (file.Commit() != 0) {
        ZWT_LOG(1, QStringLiteral("CE11_CreateLayoutFile::ExecProc() [ERROR] %1: %2").arg(path, file.ErrorString()));
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

// A non-null sampleValues decides the source of the values; otherwise they come from the record.
// The label goes in where the template holds the record number word.
void CE11_CreateLayoutFile::WriteBlock(CUtf16TextFile& file, const QString& label, const QStringList* sampleValues,
                                       const CM010101_OrgDBRecord& record) const
{
    file.WriteLine(TextTemplate::ReplaceTokens(m_strRecordTag, {{m_strRcNo, label}}));
    for (const CM010201_Order* order : m_aLayoutOrder) {
        // Lines follow the layout sequence, but values are held by column, so the field number
        // leads back to the column: field 3 reads index 2, wherever it stands in the sequence. A
        // sample list that is too short gives an empty value, and the line is still written.
        const int index = order->m_nNum - 1;
        QString value;
        if (sampleValues)
            value = index >= 0 && index < sampleValues->size() ? sampleValues->at(index) : QString();
        else
            value = record.GetValue(index);
        // One pass: a value holding a placeholder text stays as it is.
        file.WriteLine(TextTemplate::ReplaceTokens(m_strFieldTag, {{m_strFieldName, order->GetName()}, {m_strFieldData, value}}));
    }
}
