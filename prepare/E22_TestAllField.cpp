/*
 * Runs the processed columns of a style sheet one after another on a single record and collects a
 * pair of texts per column. Each test first prepares five record numbers and a way to look up a
 * column by name; ReadInputs turns these into the input values of one column, and RunColumn checks
 * its settings, runs it and stores the pair. The two result lists are only appended to, so an
 * index equals the column's position for the first test run on an object.
 */
#include "prepare/E22_TestAllField.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E63_ConvTableProc.h"
#include "engine/E6402_StringSelection.h"
#include "model/KSX.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M040201_InField.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "prepare/E21_TestOneField.h"

#include <optional>

CE22_TestAllField::CE22_TestAllField(CKSX& document) : m_document(document)
{
    m_aRecords = document.m_pFileProcess->m_pOrgDB->GetAllRecords();
    // ReadInputs uses a name's position in this list as the index into Numbers, so the order here
    // and in both tests' arrays must change together.
    m_aNumberNames = CE62_IntermediateColumns::DBNumberNames() + CE62_IntermediateColumns::OutputNumberNames();
}

int CE22_TestAllField::ReadInputs(const CM0402_NewField& field, const Numbers& numbers,
                                  const std::function<std::optional<QString>(const QString&)>& readColumn,
                                  QStringList& values) const
{
    values.clear();
    values.reserve(field.GetInFieldCount());
    for (int i = 0; i < field.GetInFieldCount(); ++i) {
        const QString& name = field.GetInField(i).m_strName;
        const qsizetype number = m_aNumberNames.indexOf(name);
        // Number columns are matched before the record is asked. With the average sample the
        // numbers are 1, 2, 3, 2, 3, so the second name reads "2"; an unlisted name gives -1 and
        // goes on to readColumn.
        if (number >= 0 && number < qsizetype(numbers.size())) {
            values.append(QString::number(numbers[size_t(number)]));
            continue;
        }
        // No value means the column does not exist and ends the test; an empty text is a valid
        // value.
        const std::optional<QString> value = readColumn(name);
        if (!value) { // named as a run names it
            CMessageAlert(nullptr, 278, 277, MessageType::kError, field.GetName(), name);
            return 1;
        }
        values.append(*value);
    }
    return 0;
}

int CE22_TestAllField::ExecProc_SampleDB(int kind)
{
    ZWT_TRACE("CE22_TestAllField::ExecProc_SampleDB");
    CM0103_SampleDB& sampleDB = *m_document.m_pFileProcess->m_pSampleDB;
    if (sampleDB.CvtKSX2SampleDB() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (kind < 0 || kind > 2)
        return 0;
    // A run numbers the three samples 1 to 3, in file 1 and in the output.
    const Numbers numbers = {1, kind + 1, 3, kind + 1, 3};
    auto readColumn = [&](const QString& name) {
        return kind == 0 ? sampleDB.FindFieldValueMin(name)
               : kind == 1 ? sampleDB.FindFieldValueAve(name)
                           : sampleDB.FindFieldValueMax(name);
    };
    const CM04_TextProcess& process = *m_document.m_pTextProcess;
    QStringList values;
    for (int k = 0; k < process.GetCount(); ++k) {
        const CM0402_NewField& field = *process.GetNewField(k);
        if (ReadInputs(field, numbers, readColumn, values) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (const int rc = RunColumn(field, values); rc != 0) {
            // A cancel is the user's choice, so it is passed on without an error trace.
            if (rc != CE63_ConvTableProc::kCancelled)
                ZWT_TRACE_ERROR();
            return rc;
        }
    }
    return 0;
}

int CE22_TestAllField::ExecProc_OrgDB(int recordNo)
{
    ZWT_TRACE("CE22_TestAllField::ExecProc_OrgDB");
    if (recordNo < 1 || recordNo > GetRecordCount()) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const CM010101_OrgDBRecord record = m_aRecords[size_t(recordNo - 1)];
    const CM0102_FldFormat& format = *m_document.m_pFileProcess->m_pFldFormat;
    // With 10 records in file 1 and 5 in file 2, record 12 gets 2, 2, 5, 12, 15.
    const Numbers numbers = {CE62_IntermediateColumns::GetFileNumber(record), record.GetDBRecNum(),
                             CE62_IntermediateColumns::GetFileRecordCount(record), recordNo, GetRecordCount()};
    // The return type is spelled out because the two branches return different types.
    auto readColumn = [&](const QString& name) -> std::optional<QString> {
        const int index = format.GetOrderIndex(name);
        if (index < 0)
            return std::nullopt;
        return record.GetValue(index); // empty when the record is shorter
    };
    const CM04_TextProcess& process = *m_document.m_pTextProcess;
    QStringList values;
    for (int k = 0; k < process.GetCount(); ++k) {
        const CM0402_NewField& field = *process.GetNewField(k);
        if (ReadInputs(field, numbers, readColumn, values) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (const int rc = RunColumn(field, values); rc != 0) {
            if (rc != CE63_ConvTableProc::kCancelled)
                ZWT_TRACE_ERROR();
            return rc;
        }
    }
    return 0;
}

// The settings are checked on an empty text before the chain starts, so a refused column is
// reported by name and none of its steps run.
int CE22_TestAllField::RunColumn(const CM0402_NewField& field, const QStringList& values)
{
    // Text extraction settings a run refuses (only a hand-edited style sheet has them) are named
    // as the run names them.
    const QString invalid = CE6402_StringSelection(QString(), field.m_pStringSelection.get()).GetInvalidSetting();
    if (!invalid.isEmpty()) {
        CMessageAlert(nullptr, 1022, 277, MessageType::kError, field.GetName(), invalid);
        ZWT_LOG(1, QStringLiteral("CE22_TestAllField::RunColumn() [ERROR] %1 / %2").arg(field.GetName(), invalid));
        return 1;
    }
    QString result;
    if (const int rc = CE21_TestOneField::RunChain(values, field, result); rc != 0)
        return rc;
    // Both lists grow together and only after success, which keeps input i and output i on the
    // same column.
    m_aInput.append(values.value(0));
    m_aOutput.append(result);
    return 0;
}
