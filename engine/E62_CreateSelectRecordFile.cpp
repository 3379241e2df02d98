/*
 * Writes the records kept by row selection as TAB-separated text, a header row and then a row per
 * record. Construction collects the records, the field definitions and the output settings;
 * ExecProc and ExecUnitTest differ in where the path comes from and whether the flag counts, and
 * both end in WriteFile. Opening, cell text and commit go through the shared column helper.
 */
#include "engine/E62_CreateSelectRecordFile.h"

#include "core/TraceLog.h"
#include "engine/E62_SelectRecord.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/M0807_Intermediate.h"
#include "platform/Utf16TextFile.h"

namespace {
// The selection's own definitions win; the document's serve a null selection or one without any.
// Null when there is no document either, which leaves the file without DB columns.
CM0102_FldFormat* FldFormatOf(const CE62_SelectRecord* selectRecord)
{
    if (selectRecord != nullptr && selectRecord->m_pFldFormat != nullptr)
        return selectRecord->m_pFldFormat;
    CKSX* doc = CE62_IntermediateColumns::Document();
    return doc ? doc->m_pFileProcess->m_pFldFormat.get() : nullptr;
}
} // namespace

// Members are initialised in declaration order, so m_pFldFormat must stay declared before
// m_columns, which is built from it.
CE62_CreateSelectRecordFile::CE62_CreateSelectRecordFile(CE62_SelectRecord* selectRecord)
    : m_pSelectRecord(selectRecord),
      m_pFldFormat(FldFormatOf(selectRecord)),
      m_pIntermediate(CE62_IntermediateColumns::Intermediate(0)),
      m_columns(m_pFldFormat)
{
    // With a null selection the list stays empty, so WriteFile writes just the header row and
    // never reaches m_pSelectRecord.
    if (selectRecord != nullptr)
        m_aRecords = selectRecord->m_aSelectRecords;
}

CE62_CreateSelectRecordFile::~CE62_CreateSelectRecordFile() = default;

int CE62_CreateSelectRecordFile::ExecProc()
{
    ZWT_TRACE("CE62_CreateSelectRecordFile::ExecProc");
    // Missing settings or a flag other than 1 count as success.
    if (m_pIntermediate == nullptr || m_pIntermediate->m_nOutput != 1)
        return 0;
    const int result = ExportSelectRecordFile(m_pIntermediate->m_strFName);
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE62_CreateSelectRecordFile::ExecUnitTest(const QString& path)
{
    ZWT_TRACE("CE62_CreateSelectRecordFile::ExecUnitTest");
    const int result = ExportUnitTestSelectRecordFile(path);
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE62_CreateSelectRecordFile::ExportSelectRecordFile(const QString& fname)
{
    return WriteFile(CE62_IntermediateColumns::ResolvePath(fname));
}

int CE62_CreateSelectRecordFile::ExportUnitTestSelectRecordFile(const QString& path)
{
    return WriteFile(CE62_IntermediateColumns::ResolvePath(path));
}

int CE62_CreateSelectRecordFile::WriteFile(const QString& path)
{
    static const QString where = QStringLiteral("CE62_CreateSelectRecordFile::WriteFile()");
    CUtf16TextFile out;
    if (m_columns.OpenFile(out, path, where) != 0)
        return 1;
    m_columns.WriteDBHeader(out);
    for (const QString& name : CE62_IntermediateColumns::DBNumberNames()) {
        // The TAB precedes even the first number, in header and rows alike, so both still line up
        // when there are no DB columns.
        out.Write(u"\t");
        m_columns.WriteCell(out, name, name);
    }
    out.Write(u"\r\n");
    for (size_t i = 0; i < m_aRecords.size(); ++i) {
        m_columns.WriteDBValues(out, m_aRecords[i]);
        // Numbers are fetched by position, so m_aRecords must keep the order of the selection.
        const int index = int(i);
        // The numbers row selection recorded: the record's place among all input records.
        for (const QString& number : {m_pSelectRecord->GetDBFileNo(index), m_pSelectRecord->GetDBRecNo(index),
                                      m_pSelectRecord->GetDBEndRecNo(index)}) {
            out.Write(u"\t");
            out.Write(number);
        }
        out.Write(u"\r\n");
    }
    return CE62_IntermediateColumns::CommitFile(out, path, where);
}
