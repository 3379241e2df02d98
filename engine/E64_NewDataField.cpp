/*
 * Works out the value of one processed column for one row. CreateNewField reads the inputs through
 * SourceValue, which tries the record-number columns first and the document's DB columns second,
 * then passes them through the compound column and the string selection. The result is left in
 * m_strValue. A failing step returns 1, which goes up to the caller; the alert is raised where the
 * offending name or setting is known, and the levels above only log.
 */
#include "engine/E64_NewDataField.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "engine/E6401_CompoundField.h"
#include "engine/E6402_StringSelection.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M040202_StringSelection.h"
#include "model/M0402_NewField.h"


CE64_NewDataField::CE64_NewDataField(const CM010101_DBRecord& row, int outputNo, int outputCount,
                                     CM0402_NewField* newField)
    : m_pNewField(newField), m_row(row), m_nOutputNo(outputNo), m_nOutputCount(outputCount)
{
}

namespace {
// One part with flag 1 is enough. No selection at all, or parts with any other flag, select
// nothing and leave the short way in CreateNewField open.
bool Selects(const CM040202_StringSelection* selection)
{
    return selection != nullptr && ((selection->m_pFrom && selection->m_pFrom->m_nFlag == 1) ||
                                    (selection->m_pTo && selection->m_pTo->m_nFlag == 1) ||
                                    (selection->m_pXtract && selection->m_pXtract->m_nFlag == 1));
}
} // namespace

// m_strValue is emptied first and filled only on success, so after a failure it holds no value of
// an earlier call.
int CE64_NewDataField::CreateNewField(const QStringList& numberNames)
{
    m_strValue.clear();
    // The most common column takes one input and selects nothing: its value is the input's own.
    if (m_pNewField->GetInFieldCount() == 1 && !Selects(m_pNewField->m_pStringSelection.get())) {
        if (SourceValue(0, numberNames, m_strValue) != 0) {
            ZWT_LOG(1, QStringLiteral("CE64_NewDataField::CreateNewField() [ERROR]"));
            return 1;
        }
        return 0;
    }
    QStringList values;
    if (SetSrcFieldValue(values, numberNames) != 0) {
        ZWT_LOG(1, QStringLiteral("CE64_NewDataField::CreateNewField() [ERROR]"));
        return 1;
    }
    CE6401_CompoundField compound(values, m_pNewField);
    if (compound.ExecProc() != 0) {
        ZWT_LOG(1, QStringLiteral("CE64_NewDataField::CreateNewField() [ERROR]"));
        return 1;
    }
    // The selection works on the compound value, not on the single inputs, so it has to run after
    // the compound step.
    CE6402_StringSelection selection(compound.GetValue(), m_pNewField->m_pStringSelection.get());
    if (selection.ExecProc() != 0) {
        // Only the settings fail a selection, so the first record meets it, naming the column.
        CMessageAlert(nullptr, 1022, 277, MessageType::kError, m_pNewField->m_strName, selection.GetInvalidSetting());
        ZWT_LOG(1, QStringLiteral("CE64_NewDataField::CreateNewField() [ERROR]"));
        return 1;
    }
    m_strValue = selection.GetValue();
    return 0;
}

// The names are matched by their position in numberNames, so the order of that list fixes which
// number is given. A row without an owner, as a sample has none, gets file number 1 and last
// record number 3. `value` is left alone when the result is false.
bool CE64_NewDataField::GetNumberValue(const CM010101_DBRecord& row, int outputNo, int outputCount,
                                       const QString& name, const QStringList& numberNames, QString& value)
{
    // The size test covers the fixed positions 0 to 4 read below. A null row gives false, so its
    // name is then looked up among the DB columns.
    if (row.IsNull() || numberNames.size() < 5)
        return false;
    const CM010101_Order* file = row.GetOwner();
    if (name == numberNames[0])
        value = QString::number(file != nullptr ? file->m_nNum : 1);
    else if (name == numberNames[1])
        value = QString::number(row.GetDBRecNum());
    else if (name == numberNames[2])
        value = QString::number(file != nullptr ? file->GetRecordCount() : 3);
    else if (name == numberNames[3])
        value = QString::number(outputNo);
    else if (name == numberNames[4])
        value = QString::number(outputCount);
    else
        return false;
    return true;
}

// Entry i belongs to input i. On a failure the list keeps the values read before the unknown name,
// so it must not be used then.
int CE64_NewDataField::SetSrcFieldValue(QStringList& values, const QStringList& numberNames) const
{
    values.clear();
    const int count = m_pNewField->GetInFieldCount();
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString value;
        if (SourceValue(i, numberNames, value) != 0)
            return 1;
        values.append(value);
    }
    return 0;
}

// Because the number columns are tried first, a DB column with the same name as one of them cannot
// be reached from here.
int CE64_NewDataField::SourceValue(int input, const QStringList& numberNames, QString& value) const
{
    const QString& name = m_pNewField->GetInField(input).m_strName;
    if (GetNumberValue(m_row, m_nOutputNo, m_nOutputCount, name, numberNames, value))
        return 0;
    // The position comes from the current document at each call, so the row must have been read
    // with that same field format.
    const int index = GetOrgFieldIndex(name);
    if (index < 0) {
        CMessageAlert(nullptr, 278, 277, MessageType::kError, m_pNewField->m_strName, name);
        ZWT_LOG(1, QStringLiteral("CE64_NewDataField::SetSrcFieldValue() [ERROR]"));
        return 1;
    }
    value = m_row.GetValue(index);
    return 0;
}

// Every link from the application to the format is tested before the next is followed; a missing
// one gives -1, which SourceValue reports as an unknown column.
int CE64_NewDataField::GetOrgFieldIndex(const QString& name)
{
    CZWTApp* app = CZWTApp::Instance();
    const CKSX* document = app != nullptr ? app->GetDocument() : nullptr;
    if (document == nullptr || !document->m_pFileProcess || !document->m_pFileProcess->m_pFldFormat)
        return -1;
    return document->m_pFileProcess->m_pFldFormat->GetOrderIndex(name);
}
