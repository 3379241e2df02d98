/*
 * Holds a test pane's record number, loaded or typed, and counts the records that limit it.
 */
#include "dialogs/RecordNavigator.h"

#include "dialogs/NumberEdit.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"

#include <limits>

void CRecordNavigator::Load(int stored, int total)
{
    m_nTotal = total;
    // A stored 12 with 10 records becomes 1; with no records it also becomes 1, which CanTest
    // still refuses.
    m_nNumber = stored > total ? 1 : stored;
}

void CRecordNavigator::SetFromText(const QString& text)
{
    bool ok = false;
    const int value = CNumberEdit::ToAsciiDigits(text).trimmed().toInt(&ok);
    m_nNumber = ok ? value : 0;
}

QString CRecordNavigator::NumberText() const { return m_nNumber > 0 ? QString::number(m_nNumber) : QString(); }

int CRecordNavigator::CountRecords(const CM0101_OrgDB& orgDB)
{
    // Summed in 64 bits, so a huge total ends at the int maximum instead of overflowing.
    qint64 total = 0;
    for (const auto& order : orgDB.m_aOrder)
        total += order->GetRecordCount();
    return int(qMin<qint64>(total, std::numeric_limits<int>::max()));
}
