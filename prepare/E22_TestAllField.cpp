#include "prepare/E22_TestAllField.h"

#include "core/TraceLog.h"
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
    const CM04_TextProcess& process = *m_document.m_pTextProcess;
    for (int k = 0; k < process.GetCount(); ++k) {
        const CM0402_NewField& field = *process.GetNewField(k);
        QStringList values;
        values.reserve(field.GetInFieldCount());
        for (int i = 0; i < field.GetInFieldCount(); ++i) {
            const QString& name = field.GetInField(i).m_strName;
            const std::optional<QString> value = kind == 0   ? sampleDB.FindFieldValueMin(name)
                                                 : kind == 1 ? sampleDB.FindFieldValueAve(name)
                                                             : sampleDB.FindFieldValueMax(name);
            if (!value) {
                ZWT_TRACE_ERROR();
                return 1;
            }
            values.append(*value);
        }
        if (RunColumn(field, values) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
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
    const CM010101_OrgDBRecord& record = *m_aRecords[size_t(recordNo - 1)];
    const CM0102_FldFormat& format = *m_document.m_pFileProcess->m_pFldFormat;
    const CM04_TextProcess& process = *m_document.m_pTextProcess;
    for (int k = 0; k < process.GetCount(); ++k) {
        const CM0402_NewField& field = *process.GetNewField(k);
        QStringList values;
        values.reserve(field.GetInFieldCount());
        for (int i = 0; i < field.GetInFieldCount(); ++i) {
            const int index = format.GetOrderIndex(field.GetInField(i).m_strName);
            if (index < 0) {
                ZWT_TRACE_ERROR();
                return 1;
            }
            values.append(record.GetValue(index)); // empty when the record is shorter
        }
        if (RunColumn(field, values) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CE22_TestAllField::RunColumn(const CM0402_NewField& field, const QStringList& values)
{
    QString result;
    if (CE21_TestOneField::RunChain(values, field, result) != 0)
        return 1;
    m_aInput.append(values.value(0));
    m_aOutput.append(result);
    return 0;
}
