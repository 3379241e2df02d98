/*
 * Turns a typed line of record numbers into index ranges over the working list, and an index back
 * into its label. CheckFormat drops earlier results, checks the characters, splits the text at
 * commas and sends each unit through DivisionRecordNo to CheckRecordUnit, which parses it and maps
 * both ends by the files' record counts. CheckText uses the same parser but never looks at the
 * files. The two index vectors grow in pairs, so position k in both describes one range. The
 * ranges fit the record counts at the time of the check, so they need a new CheckFormat once the
 * files are read again.
 */
#include "prepare/E11_UseRecord.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"

#include <algorithm>
#include <climits>

namespace {
// The pointer is borrowed from the document. When it is null every unit fails in ToWorkingIndex.
CM0101_OrgDB* CurrentOrgDB()
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    if (!doc || !doc->m_pFileProcess)
        return nullptr;
    return doc->m_pFileProcess->m_pOrgDB.get();
}

// The number written by the leading decimal digits; 0 when there are none. Saturates instead of
// wrapping, so a huge record number is clamped like any other beyond the file's end.
int LeadingNumber(const QString& text)
{
    long long value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps the value small enough that the next multiplication by
        // ten cannot overflow.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return int(value);
}

bool IsAllowed(QChar c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u',' || c == u'/'; }

// "1,3-5" with 2 becomes "1/2,3-5/2". Empty units stay empty, so they are still skipped.
QString WithDefaultFile(const QString& text, int fileNo)
{
    // The suffix also goes onto a unit with a file of its own, which still wins: "3/2" with 5
    // becomes "3/2/5", ParseUnit cuts at the first slash and LeadingNumber reads 2 from "2/5".
    const QString suffix = u'/' + QString::number(fileNo);
    QStringList units = text.split(u',');
    for (QString& unit : units)
        if (!unit.isEmpty())
            unit += suffix;
    return units.join(u',');
}
} // namespace

CE11_UseRecord::CE11_UseRecord(const QString& text, int defaultFileNo)
    : CE11_UseRecord(CurrentOrgDB(), text, defaultFileNo)
{
}

CE11_UseRecord::CE11_UseRecord(CM0101_OrgDB* orgDB, const QString& text, int defaultFileNo)
    : m_pOrgDB(orgDB), m_strText(defaultFileNo > 0 ? WithDefaultFile(text, defaultFileNo) : text)
{
}

CE11_UseRecord::~CE11_UseRecord() = default;

int CE11_UseRecord::CheckFormat()
{
    ZWT_TRACE("CE11_UseRecord::CheckFormat");
    // Cleared first so that a repeated check does not add to old ranges. A bad unit leaves the
    // ranges of the units before it, so they may be read only after a result of 0.
    m_aUnits.clear();
    m_aFirstIndex.clear();
    m_aLastIndex.clear();
    for (QChar c : m_strText) {
        if (!IsAllowed(c)) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    // Empty units are dropped: "1,,3" gives two units, and an empty text passes with no ranges.
    m_aUnits = m_strText.split(u',', Qt::SkipEmptyParts);
    if (DivisionRecordNo() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

// Works through the units in typing order and stops at the first bad one. It does not clear the
// ranges itself; CheckFormat does that beforehand.
int CE11_UseRecord::DivisionRecordNo()
{
    ZWT_TRACE("CE11_UseRecord::DivisionRecordNo");
    for (const QString& unit : m_aUnits) {
        if (CheckRecordUnit(unit) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CE11_UseRecord::CheckRecordUnit(const QString& unit)
{
    ZWT_TRACE("CE11_UseRecord::CheckRecordUnit");
    Unit parsed;
    if (!ParseUnit(unit, parsed)) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Both ends are clamped, so in a first file of 10 records "8-20" becomes indexes 7 to 9, and
    // "20-30" becomes 9 to 9. Nothing is stored until both ends are valid, which keeps the two
    // vectors equally long.
    const int firstIndex = ToWorkingIndex(parsed.fileNo, parsed.first);
    const int lastIndex = ToWorkingIndex(parsed.fileNo, parsed.last);
    if (firstIndex < 0 || lastIndex < 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_aFirstIndex.push_back(firstIndex);
    m_aLastIndex.push_back(lastIndex);
    return 0;
}

int CE11_UseRecord::CheckText() const
{
    if (!std::all_of(m_strText.begin(), m_strText.end(), IsAllowed))
        return 1;
    const QStringList units = m_strText.split(u',', Qt::SkipEmptyParts);
    Unit parsed;
    return std::all_of(units.begin(), units.end(), [&](const QString& unit) { return ParseUnit(unit, parsed); }) ? 0 : 1;
}

// Splits at the first dash, then at the slash: "10-12/2" gives first 10, last 12, file 2. Without
// a slash the file is 1, and a single number is a range of one record.
bool CE11_UseRecord::ParseUnit(const QString& unit, Unit& parsed)
{
    QString start, end, file;
    const qsizetype dash = unit.indexOf(u'-');
    const qsizetype slash = unit.indexOf(u'/');
    if (dash >= 0) {
        start = unit.left(dash);
        const QString rest = unit.mid(dash + 1);
        // The file number stands after the whole range, so "3/2-5" is malformed.
        if (start.isEmpty() || start.contains(u'/') || rest.isEmpty())
            return false;
        const qsizetype restSlash = rest.indexOf(u'/');
        if (restSlash >= 0) {
            end = rest.left(restSlash);
            file = rest.mid(restSlash + 1);
            if (end.isEmpty() || file.isEmpty())
                return false;
        } else {
            end = rest;
            file = QStringLiteral("1");
        }
    } else if (slash >= 0) {
        start = end = unit.left(slash);
        file = unit.mid(slash + 1);
    } else {
        start = end = unit;
        file = QStringLiteral("1");
    }
    parsed = {LeadingNumber(start), LeadingNumber(end), LeadingNumber(file)};
    // LeadingNumber gives 0 for a part without digits, so "3/" is refused here along with record 0
    // and a reversed range such as "5-3".
    return parsed.first > 0 && parsed.last > 0 && parsed.fileNo > 0 && parsed.last >= parsed.first;
}

// The records of the earlier files come first: with files of 100 and 50 records, record 12 of file
// 2 is 100 + 12 - 1 = 111. The file number must be at least 1, which ParseUnit ensures.
int CE11_UseRecord::ToWorkingIndex(int fileNo, int recordNo) const
{
    if (!m_pOrgDB || fileNo > int(m_pOrgDB->m_aOrder.size()))
        return -1;
    int before = 0;
    for (int f = 0; f < fileNo - 1; ++f)
        before += m_pOrgDB->m_aOrder[size_t(f)]->GetRecordCount();
    const int count = m_pOrgDB->m_aOrder[size_t(fileNo - 1)]->GetRecordCount();
    // A file without records has nothing to clamp to; naming it is an error.
    if (count == 0)
        return -1;
    return before + std::min(recordNo, count) - 1;
}

QString CE11_UseRecord::GetRecordLabel(int index) const { return GetRecordLabel(m_pOrgDB, index); }

// The reverse of ToWorkingIndex: with files of 100 and 50 records, index 111 gives 111 - 100 + 1 =
// 12 in the second file, "12/2". A file without records is passed over, since no index can fall
// inside it.
QString CE11_UseRecord::GetRecordLabel(const CM0101_OrgDB* orgDB, int index)
{
    if (!orgDB || index < 0)
        return {};
    int before = 0;
    for (size_t f = 0; f < orgDB->m_aOrder.size(); ++f) {
        const int count = orgDB->m_aOrder[f]->GetRecordCount();
        if (index < before + count) {
            const int n = index - before + 1;
            return f == 0 ? QString::number(n) : QStringLiteral("%1/%2").arg(n).arg(f + 1);
        }
        before += count;
    }
    return {};
}
