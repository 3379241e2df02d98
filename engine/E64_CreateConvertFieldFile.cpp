/*
 * Writes a UTF-16 text table that sets the DB values of a record beside the processed values
 * worked out from it. ExecProc checks the output setting and hands the file name to
 * ExportConvertFieldFile, which opens the file, writes the header, then the sample rows of a test
 * run and one row per entry of m_aRecords, and commits. The header and the rows are built by
 * separate methods that must give the same cells in the same order. Both therefore ask IsTestRun
 * and take the same sort key count.
 */
#include "engine/E64_CreateConvertFieldFile.h"

#include "core/TraceLog.h"
#include "engine/E60_Execution.h"
#include "engine/E63_CreateSortRecordFile.h"
#include "model/KSX.h"
#include "model/M0103_SampleDBRecord.h"
#include "model/M01_FileProcess.h"
#include "model/M04_TextProcess.h"
#include "model/M0807_Intermediate.h"
#include "platform/Utf16TextFile.h"

namespace {
// The execution's own format wins over the document's; with neither, the result is null.
CM0102_FldFormat* FldFormatOf(const CE60_Execution* execution)
{
    if (execution != nullptr && execution->m_pFldFormat != nullptr)
        return execution->m_pFldFormat;
    CKSX* doc = CE62_IntermediateColumns::Document();
    return doc ? doc->m_pFileProcess->m_pFldFormat.get() : nullptr;
}

CM04_TextProcess* TextProcess()
{
    CKSX* doc = CE62_IntermediateColumns::Document();
    return doc ? doc->m_pTextProcess.get() : nullptr;
}

// The tab goes before the number, so a cell can be added to a row that already has its DB values.
void WriteNumber(CUtf16TextFile& out, int number)
{
    out.Write(u"\t");
    out.Write(QString::number(number));
}
} // namespace

CE64_CreateConvertFieldFile::CE64_CreateConvertFieldFile(CE60_Execution* execution, CE63_SortRecord* sortRecord)
    : m_pFldFormat(FldFormatOf(execution)),
      m_pIntermediate(CE62_IntermediateColumns::Intermediate(2)),
      m_pExecution(execution),
      m_pSortRecord(sortRecord),
      m_columns(m_pFldFormat)
{
    if (execution != nullptr) {
        m_pSampleDB = execution->m_pSampleDB;
        m_aRecords = execution->m_aRecords;
    }
    // The names are read once, so header and rows agree on the number of processed columns.
    // Without a text process the count stays 0 and no such column is written.
    if (const CM04_TextProcess* textProcess = TextProcess()) {
        m_nNewFieldCount = textProcess->GetCount();
        for (int i = 0; i < m_nNewFieldCount; ++i)
            m_aNewFieldName.append(textProcess->GetNewField(i)->GetName());
    }
}

CE64_CreateConvertFieldFile::~CE64_CreateConvertFieldFile() = default;

int CE64_CreateConvertFieldFile::ExecProc()
{
    ZWT_TRACE("CE64_CreateConvertFieldFile::ExecProc");
    // Having nothing to write is no failure: 0 comes back just as after a successful export. Only
    // the exact flag value 1 turns the file on.
    if (m_pIntermediate == nullptr || m_pIntermediate->m_nOutput != 1)
        return 0;
    const int result = ExportConvertFieldFile(m_pIntermediate->m_strFName);
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

// A missing execution counts as a normal run, so code inside a test-run branch may use
// m_pExecution without checking it.
bool CE64_CreateConvertFieldFile::IsTestRun() const { return m_pExecution != nullptr && m_pExecution->m_cTestFlag != 0; }

// After the DB columns come the DB numbers, then outside a test run two cells per sort key and the
// output numbers, and last the processed columns. Two keys thus add four cells. A change of this
// order has to be made in WriteRecord and WriteSampleRow as well.
void CE64_CreateConvertFieldFile::WriteHeader(CUtf16TextFile& out, int keyCount) const
{
    m_columns.WriteDBHeader(out);
    // WriteCell takes the text and the column it belongs to; for a heading both are the name.
    auto cell = [&](const QString& text) {
        out.Write(u"\t");
        m_columns.WriteCell(out, text, text);
    };
    for (const QString& name : CE62_IntermediateColumns::DBNumberNames())
        cell(name);
    if (!IsTestRun()) {
        // Key names count from 1, while WriteRecord reads the keys from 0 and adds 1 for the
        // column.
        for (int k = 1; k <= keyCount; ++k) {
            cell(CE62_IntermediateColumns::SortKeyName(k));
            cell(CE62_IntermediateColumns::AscendDescendName(k));
        }
        for (const QString& name : CE62_IntermediateColumns::OutputNumberNames())
            cell(name);
    }
    for (const QString& name : m_aNewFieldName)
        cell(name);
    out.Write(u"\r\n");
}

// Ends the row too, so it must be the last call for it. A null record still gets one tab per
// processed column, which keeps the row as wide as the header.
void CE64_CreateConvertFieldFile::WriteProcessedValues(CUtf16TextFile& out, const CE64_NewDataRecord& processed) const
{
    for (int i = 0; i < m_nNewFieldCount; ++i) {
        out.Write(u"\t");
        if (!processed.IsNull())
            m_columns.WriteCell(out, processed.GetFieldValue(i), m_aNewFieldName[i]);
    }
    out.Write(u"\r\n");
}

// A sample belongs to no file, so fixed numbers fill the file number and record count cells: the
// second sample gets 1, 2, 3. Sort and output cells are left out, as in the header of a test run.
void CE64_CreateConvertFieldFile::WriteSampleRow(CUtf16TextFile& out, const CM010101_DBRecord& sample,
                                                 const CE64_NewDataRecord& processed, int k) const
{
    m_columns.WriteDBValues(out, sample);
    WriteNumber(out, 1);
    WriteNumber(out, k);
    WriteNumber(out, 3);
    WriteProcessedValues(out, processed);
}

// The position p picks the record, its sort values and its processed record alike, so all three
// must be in the same order.
void CE64_CreateConvertFieldFile::WriteRecord(CUtf16TextFile& out, size_t p, int keyCount) const
{
    const CM010101_OrgDBRecord record = m_aRecords[p];
    m_columns.WriteDBValues(out, record);
    WriteNumber(out, CE62_IntermediateColumns::GetFileNumber(record));
    WriteNumber(out, record.GetDBRecNum());
    WriteNumber(out, CE62_IntermediateColumns::GetFileRecordCount(record));
    if (!IsTestRun()) {
        for (int k = 0; k < keyCount; ++k) {
            out.Write(u"\t");
            m_columns.WriteSortValue(out, CE63_CreateSortRecordFile::GetSortValue(m_pSortRecord, k, int(p)), k + 1);
            WriteNumber(out, CE63_CreateSortRecordFile::GetDirection(m_pSortRecord, k));
        }
        // Output numbers count from 1: in a run of five records the first row gets 1 and 5, the
        // last 5 and 5.
        WriteNumber(out, int(p) + 1);
        WriteNumber(out, int(m_aRecords.size()));
    }
    // Without an execution a null record is passed, which leaves the processed cells empty.
    WriteProcessedValues(out, m_pExecution != nullptr ? m_pExecution->GetNewRecord(p) : CE64_NewDataRecord());
}

int CE64_CreateConvertFieldFile::ExportConvertFieldFile(const QString& fname)
{
    static const QString where = QStringLiteral("CE64_CreateConvertFieldFile::ExportConvertFieldFile()");
    const QString path = CE62_IntermediateColumns::ResolvePath(fname);
    CUtf16TextFile out;
    if (m_columns.OpenFile(out, path, where) != 0)
        return 1;
    // A test run has no sort record to ask, so its key count is set to 0 here.
    const int keyCount = IsTestRun() ? 0 : CE63_CreateSortRecordFile::GetKeyCount(m_pSortRecord);
    WriteHeader(out, keyCount);
    if (IsTestRun()) {
        // The order minimum, average, maximum gives the sample numbers 1 to 3. A missing sample is
        // skipped without renumbering: with no average record, the rows are still numbered 1 and
        // 3.
        const CM0103_SampleDBRecord* samples[3] = {m_pExecution->m_pSampleMinRecord, m_pExecution->m_pSampleAveRecord,
                                                   m_pExecution->m_pSampleMaxRecord};
        for (int k = 0; k < 3; ++k)
            if (samples[k] != nullptr)
                WriteSampleRow(out, samples[k]->AsRecord(), m_pExecution->GetNewSampleRecord(k), k + 1);
    }
    // Runs in a test run as well, after the samples; records found there get rows without sort and
    // output cells.
    for (size_t p = 0; p < m_aRecords.size(); ++p)
        WriteRecord(out, p, keyCount);
    return CE62_IntermediateColumns::CommitFile(out, path, where);
}
