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
    if (selectRecord != nullptr)
        m_aRecords = selectRecord->m_aSelectRecords;
}

CE63_CreateSortRecordFile::CE63_CreateSortRecordFile(const std::vector<CM010101_OrgDBRecord*>& records,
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
    if (m_pIntermediate == nullptr || m_pIntermediate->m_nOutput != 1)
        return 0;
    return ExportSortRecordFile(m_pIntermediate->m_strFName);
}

int CE63_CreateSortRecordFile::ExecUnitTest()
{
    ZWT_TRACE("CE63_CreateSortRecordFile::ExecUnitTest");
    CZWTApp* app = CZWTApp::Instance();
    const QString fname = app ? app->GetINI()->GetRawText(CZWTINI::kExeShowFilesSortedRecFname2) : QString();
    return ExportSortRecordFile(fname);
}

int CE63_CreateSortRecordFile::GetKeyCount(const CE63_SortRecord* sortRecord)
{
    return sortRecord ? int(sortRecord->m_aSortFieldData.size()) : 0;
}

int CE63_CreateSortRecordFile::GetDirection(const CE63_SortRecord* sortRecord, int key)
{
    return sortRecord->m_aSortFieldData[size_t(key)]->IsDescending() ? -1 : 1;
}

int CE63_CreateSortRecordFile::GetInputIndex(int p) const
{
    if (GetKeyCount(m_pSortRecord) == 0 || size_t(p) >= m_pSortRecord->m_aKeyTable.size())
        return p;
    bool ok = false;
    const int index = m_pSortRecord->m_aKeyTable[size_t(p)].index.toInt(&ok);
    return ok && index >= 0 && size_t(index) < m_aRecords.size() ? index : p;
}

int CE63_CreateSortRecordFile::ExportSortRecordFile(const QString& fname)
{
    static const QString where = QStringLiteral("CE63_CreateSortRecordFile::ExportSortRecordFile()");
    const QString path = CE62_IntermediateColumns::ResolvePath(fname);
    CUtf16TextFile out;
    if (CE62_IntermediateColumns::OpenFile(out, path, where) != 0)
        return 1;
    // Every cell but the first is preceded by a TAB: without DB columns the line starts with a number.
    bool first = true;
    auto cell = [&](QStringView text) {
        if (!first)
            out.Write(u"\t");
        first = false;
        out.Write(text);
    };
    const int keyCount = GetKeyCount(m_pSortRecord);
    m_columns.WriteDBHeader(out);
    first = m_columns.GetCount() == 0;
    for (const QString& name : CE62_IntermediateColumns::DBNumberNames())
        cell(name);
    for (int k = 1; k <= keyCount; ++k) {
        cell(CE62_IntermediateColumns::SortKeyName(k));
        cell(CE62_IntermediateColumns::AscendDescendName(k));
    }
    for (const QString& name : CE62_IntermediateColumns::OutputNumberNames())
        cell(name);
    out.Write(u"\r\n");

    const int n = int(m_aRecords.size());
    const QString count = QString::number(n);
    for (int p = 0; p < n; ++p) {
        const int index = GetInputIndex(p);
        const CM010101_OrgDBRecord& record = *m_aRecords[size_t(index)];
        m_columns.WriteDBValues(out, record);
        first = m_columns.GetCount() == 0;
        if (m_pSelectRecord != nullptr) {
            cell(m_pSelectRecord->m_aDBFileNo.value(index));
            cell(m_pSelectRecord->m_aDBRecNo.value(index));
            cell(m_pSelectRecord->m_aDBEndRecNo.value(index));
        } else {
            cell(QString::number(CE62_IntermediateColumns::GetFileNumber(record)));
            cell(QString::number(record.m_nDBRecNum));
            cell(QString::number(CE62_IntermediateColumns::GetFileRecordCount(record)));
        }
        for (int k = 0; k < keyCount; ++k) {
            cell(GetSortValue(m_pSortRecord, k, p));
            cell(QString::number(GetDirection(m_pSortRecord, k)));
        }
        cell(QString::number(p + 1));
        cell(count);
        out.Write(u"\r\n");
    }
    return CE62_IntermediateColumns::CommitFile(out, path, where);
}

QString CE63_CreateSortRecordFile::GetSortValue(const CE63_SortRecord* sortRecord, int key, int p)
{
    return sortRecord->m_aSortFieldData[size_t(key)]->GetSortValue(p);
}
