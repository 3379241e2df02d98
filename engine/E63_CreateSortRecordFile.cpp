/*
 * Writes a sorted record list as tab-separated text: one header line, then one line for each
 * record in output order. The constructors settle the field format and keep the records in the
 * order they had before the sort. ExecProc and ExecUnitTest differ only in the file name and the
 * output flag; both go through ExportSortRecordFile, which opens, writes and commits. The sort
 * must have run before, because its key table tells which input record stands at each output
 * position.
 */
#include "engine/E63_CreateSortRecordFile.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E63_SortFieldData.h"
#include "engine/E63_SortRecord.h"
#include "model/KSX.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M01_FileProcess.h"
#include "model/M0807_Intermediate.h"
#include "platform/Utf16TextFile.h"

namespace {
// The selection's format wins over the sort's, and the open document's is the last resort. The
// result initializes m_pFldFormat, which must stay declared before m_columns, since m_columns is
// built from it.
CM0102_FldFormat* FldFormatOf(const CE62_SelectRecord* selectRecord, const CE63_SortRecord* sortRecord)
{
    if (selectRecord != nullptr && selectRecord->m_pFldFormat != nullptr)
        return selectRecord->m_pFldFormat;
    if (sortRecord != nullptr && sortRecord->m_pFldFormat != nullptr)
        return sortRecord->m_pFldFormat;
    CKSX* doc = CE62_IntermediateColumns::Document();
    return doc ? doc->m_pFileProcess->m_pFldFormat.get() : nullptr;
}
} // namespace

CE63_CreateSortRecordFile::CE63_CreateSortRecordFile(CE62_SelectRecord* selectRecord, CE63_SortRecord* sortRecord)
    : m_pFldFormat(FldFormatOf(selectRecord, sortRecord)),
      m_pIntermediate(CE62_IntermediateColumns::Intermediate(1)),
      m_pSelectRecord(selectRecord),
      m_pSortRecord(sortRecord),
      m_columns(m_pFldFormat)
{
    // Without a selection the list stays empty and the export writes the header alone.
    if (selectRecord != nullptr)
        m_aRecords = selectRecord->m_aSelectRecords;
}

CE63_CreateSortRecordFile::CE63_CreateSortRecordFile(const CM010101_RecordList& records,
                                                     CE63_SortRecord* sortRecord)
    : m_pFldFormat(FldFormatOf(nullptr, sortRecord)),
      m_pIntermediate(CE62_IntermediateColumns::Intermediate(1)),
      m_pSortRecord(sortRecord),
      m_aRecords(records),
      m_columns(m_pFldFormat)
{
}

CE63_CreateSortRecordFile::~CE63_CreateSortRecordFile() = default;

int CE63_CreateSortRecordFile::ExecProc()
{
    ZWT_TRACE("CE63_CreateSortRecordFile::ExecProc");
    // Output switched off counts as success, so the caller goes on as if the file had been
    // written.
    if (m_pIntermediate == nullptr || m_pIntermediate->m_nOutput != 1)
        return 0;
    const int result = ExportSortRecordFile(m_pIntermediate->m_strFName);
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE63_CreateSortRecordFile::ExecUnitTest()
{
    ZWT_TRACE("CE63_CreateSortRecordFile::ExecUnitTest");
    CZWTApp* app = CZWTApp::Instance();
    const QString fname = app ? app->GetINI()->GetRawText(CZWTINI::kExeShowFilesSortedRecFname2) : QString();
    const int result = ExportSortRecordFile(fname);
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE63_CreateSortRecordFile::GetKeyCount(const CE63_SortRecord* sortRecord)
{
    // A null sort counts as having no keys, which keeps the key loops from reaching GetDirection
    // and GetSortValue, where the pointer is used unchecked.
    return sortRecord ? int(sortRecord->m_aSortFieldData.size()) : 0;
}

int CE63_CreateSortRecordFile::GetDirection(const CE63_SortRecord* sortRecord, int key)
{
    return sortRecord->m_aSortFieldData[size_t(key)]->IsDescending() ? -1 : 1;
}

int CE63_CreateSortRecordFile::GetInputIndex(int p) const
{
    // With no keys the sort keeps the list order, so the output position is already the input
    // position.
    if (GetKeyCount(m_pSortRecord) == 0 || size_t(p) >= m_pSortRecord->m_aKeyTable.size())
        return p;
    bool ok = false;
    // The key table holds input positions as decimal text: if entry 0 has index "2", the first
    // output line shows m_aRecords[2]. Text that is no number, or a number outside the list, falls
    // back to p.
    const int index = m_pSortRecord->m_aKeyTable[size_t(p)].index.toInt(&ok);
    return ok && index >= 0 && size_t(index) < m_aRecords.size() ? index : p;
}

// Every cell but the first of a line is preceded by a TAB: without DB columns a line starts with
// its first number.
void CE63_CreateSortRecordFile::WriteCell(CUtf16TextFile& out, bool& first, QStringView text) const
{
    if (!first)
        out.Write(u"\t");
    first = false;
    m_columns.WriteCell(out, text, text); // a header's own name, or a number
}

void CE63_CreateSortRecordFile::WriteHeader(CUtf16TextFile& out, int keyCount) const
{
    m_columns.WriteDBHeader(out);
    // Cells here must keep the order and number of those in WriteRecord, or the headings shift
    // against the values.
    bool first = m_columns.GetCount() == 0;
    for (const QString& name : CE62_IntermediateColumns::DBNumberNames())
        WriteCell(out, first, name);
    for (int k = 1; k <= keyCount; ++k) {
        WriteCell(out, first, CE62_IntermediateColumns::SortKeyName(k));
        WriteCell(out, first, CE62_IntermediateColumns::AscendDescendName(k));
    }
    for (const QString& name : CE62_IntermediateColumns::OutputNumberNames())
        WriteCell(out, first, name);
    out.Write(u"\r\n");
}

void CE63_CreateSortRecordFile::WriteRecord(CUtf16TextFile& out, int p, int keyCount) const
{
    const int index = GetInputIndex(p);
    const CM010101_OrgDBRecord record = m_aRecords[size_t(index)];
    m_columns.WriteDBValues(out, record);
    bool first = m_columns.GetCount() == 0;
    if (m_pSelectRecord != nullptr) {
        // The selection's numbers are looked up by input position, not by p, because the selection
        // knows nothing of the sorted order.
        WriteCell(out, first, m_pSelectRecord->GetDBFileNo(index));
        WriteCell(out, first, m_pSelectRecord->GetDBRecNo(index));
        WriteCell(out, first, m_pSelectRecord->GetDBEndRecNo(index));
    } else {
        WriteCell(out, first, QString::number(CE62_IntermediateColumns::GetFileNumber(record)));
        WriteCell(out, first, QString::number(record.GetDBRecNum()));
        WriteCell(out, first, QString::number(CE62_IntermediateColumns::GetFileRecordCount(record)));
    }
    for (int k = 0; k < keyCount; ++k) {
        // WriteSortValue writes its cell without going through WriteCell, so the TAB and the flag
        // are handled here by hand.
        if (!first)
            out.Write(u"\t");
        first = false;
        // Sort values were reordered together with the key table, so they are read at p and not at
        // index. The key number passed on counts from 1, as in the header.
        m_columns.WriteSortValue(out, GetSortValue(m_pSortRecord, k, p), k + 1);
        WriteCell(out, first, QString::number(GetDirection(m_pSortRecord, k)));
    }
    // Output positions count from 1: the third of ten records ends with 3 and 10.
    WriteCell(out, first, QString::number(p + 1));
    WriteCell(out, first, QString::number(m_aRecords.size()));
    out.Write(u"\r\n");
}

int CE63_CreateSortRecordFile::ExportSortRecordFile(const QString& fname)
{
    static const QString where = QStringLiteral("CE63_CreateSortRecordFile::ExportSortRecordFile()");
    const QString path = CE62_IntermediateColumns::ResolvePath(fname);
    CUtf16TextFile out;
    if (m_columns.OpenFile(out, path, where) != 0)
        return 1;
    const int keyCount = GetKeyCount(m_pSortRecord);
    WriteHeader(out, keyCount);
    for (int p = 0; p < int(m_aRecords.size()); ++p)
        WriteRecord(out, p, keyCount);
    // A failed commit fails the whole export, even when every line was written.
    return CE62_IntermediateColumns::CommitFile(out, path, where);
}

QString CE63_CreateSortRecordFile::GetSortValue(const CE63_SortRecord* sortRecord, int key, int p)
{
    return sortRecord->m_aSortFieldData[size_t(key)]->GetSortValue(p);
}
