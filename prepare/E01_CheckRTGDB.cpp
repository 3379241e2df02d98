/*
 * Reads one numbered record of a delimited database file into a one-row store and judges whether
 * it can serve as column names. ExecProc clears the store, lets ReadRecord fill it, then walks the
 * values until one is empty or repeated. The verdict goes back to the caller through m_nTitleRec,
 * not through the return value.
 */
#include "prepare/E01_CheckRTGDB.h"

#include "core/ReadSVFile2.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"

#include <QSet>

namespace {
// The line-break substitute of the style sheet that is open; before one is open, that of the
// style sheet the input file belongs to (which took the settings' value).
QString LineBreakText(const CM010101_Order& order)
{
    if (CZWTApp* app = CZWTApp::Instance(); app && app->GetDocument())
        return app->GetDocument()->m_pFileProcess->GetExcelReturn();
    if (order.m_pOwner && order.m_pOwner->m_pOwner)
        return order.m_pOwner->m_pOwner->GetExcelReturn();
    return CM00_KSXElement::Settings().GetExcelReturn();
}

QString Delimiter(const CM010101_Order& order)
{
    if (order.m_nFormat == CM010101_Order::kTab)
        return QStringLiteral("\t");
    if (order.m_nFormat == CM010101_Order::kComma)
        return QStringLiteral(",");
    return order.m_strDelimiter;
}
} // namespace

CE01_CheckRTGDB::CE01_CheckRTGDB(CM010101_Order* order, int recordNo)
    : m_pOrder(order), m_nRecordNo(recordNo), m_record(CM010101_DBRecord::kOrgDB, order, 0)
{
}

CE01_CheckRTGDB::~CE01_CheckRTGDB() = default;

int CE01_CheckRTGDB::ReadRecord()
{
    CReadSVFile2 reader(QString(m_pOrder->GetFName()).replace(u'\\', u'/'), m_pOrder->m_nEncoding, Delimiter(*m_pOrder));
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
        return 1;
    const QString lineBreak = LineBreakText(*m_pOrder);
    int count = 0;
    while (!reader.IsEndOfText()) {
        if (reader.ReadRecord() != 0)
            return 1;
        // The order of the two tests matters: a record without fields ends the condition before
        // count goes up. With m_nRecordNo 2 and the records "A", blank, "B", the match is "B".
        if (reader.GetFieldCount() == 0 || ++count != m_nRecordNo)
            continue;
        m_record.BeginRow();
        // Line breaks are replaced before the names are compared, so two names that differ only in
        // the kind of line break count as repeated.
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            m_record.AppendValue(ReplaceLineBreaks(reader.GetField(i), lineBreak));
        break;
    }
    return 0;
}

int CE01_CheckRTGDB::ExecProc()
{
    ZWT_TRACE("CE01_CheckRTGDB::ExecProc");
    // Without this, a second call that finds no record would judge the row left by the first.
    m_record.Reset();
    if (ReadRecord() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // A file without that record keeps its setting: loading it reports what is missing.
    const CM010101_OrgDBRecord record = GetRecord();
    if (record.IsNull())
        return 0;
    bool usable = true;
    QSet<QString> seen;
    for (int i = 0; i < record.GetFieldCount() && usable; ++i) {
        const QString name = record.GetValue(i);
        // The names A, B, A fail at index 2, and the loop condition then ends the walk.
        usable = !name.isEmpty() && !seen.contains(name);
        seen.insert(name);
    }
    if (!usable) {
        m_pOrder->m_nTitleRec = 0;
        if (m_pOrder->m_pOwner)
            m_pOrder->m_pOwner->m_nTitleRec = 0;
    }
    return 0;
}
