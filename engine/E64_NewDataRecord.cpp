/*
 * Builds the processed values of one record as a list of field objects and gives them out by
 * position. CreateNewField has to be called for columns 0, 1, 2 and so on in that order, since
 * GetFieldValue relies on position alone.
 */
#include "engine/E64_NewDataRecord.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/E64_NewDataField.h"
#include "model/KSX.h"
#include "model/M04_TextProcess.h"

CE64_NewDataRecord::CE64_NewDataRecord(CM010101_OrgDBRecord* record) : m_pOrgRecord(record) {}

CE64_NewDataRecord::CE64_NewDataRecord(CM0103_SampleDBRecord* sample) : m_pSampleRecord(sample) {}

// The field objects are made with new in CreateNewField and belong to this record.
CE64_NewDataRecord::~CE64_NewDataRecord()
{
    for (CE64_NewDataField* field : m_aFields)
        delete field;
}

int CE64_NewDataRecord::CreateNewField(int index, const QStringList& numberNames)
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* document = app != nullptr ? app->GetDocument() : nullptr;
    const CM04_TextProcess* process = document != nullptr ? document->m_pTextProcess.get() : nullptr;
    // Field i must land at position i: readers find a processed column's value by its position.
    if (process == nullptr || index != GetFieldCount() || index < 0 || index >= process->GetCount()) {
        ZWT_LOG(1, QStringLiteral("CE64_NewDataRecord::CreateNewField() [ERROR] %1").arg(index));
        return 1;
    }
    if (index == 0)
        m_aFields.reserve(size_t(process->GetCount()));
    auto* field = new CE64_NewDataField(this, process->GetNewField(index));
    // Appended before it is computed, so a failed field keeps its place and is still freed. A
    // second try with the same index is refused.
    m_aFields.push_back(field);
    return field->CreateNewField(numberNames);
}

const QString& CE64_NewDataRecord::GetFieldValue(int index) const
{
    // Static because a reference is returned, which has to outlive the call.
    static const QString kNone;
    if (index < 0 || index >= GetFieldCount())
        return kNone;
    return m_aFields[static_cast<size_t>(index)]->m_strValue;
}
