/*
 * Groups the records by character count for each column, writes the groups as a numbered,
 * tab-separated table, and picks a minimum, an average and a maximum sample value per column.
 * ExecProc handles one column at a time: CreateGroups fills m_aGroups, WriteDistribution prints
 * it, and the Get...Data methods choose from it, so they must run before the next column replaces
 * the groups. After the file is committed, StoreSampleRecords copies the three value lists into
 * the document's sample records.
 */
#include "prepare/E11_CreateSampleDB.h"

#include "core/ConverterBridge.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/E62_IntermediateColumns.h"
#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E01_CheckExportFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
CKSX* CurrentDocument()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}

// A name or first value as one table cell: line breaks become the substitute and a TAB a blank,
// so every line of the table stays one row.
QString TableCell(const QString& value, const QString& lineBreak)
{
    return ReplaceLineBreaks(QString(value).replace(u'\t', u' '), lineBreak);
}

// The static lifetime lets callers bind a reference to the result in a conditional expression,
// with no copy and no dangling temporary.
const CM0102_FldFormat::OrderList& NoColumns()
{
    static const CM0102_FldFormat::OrderList none;
    return none;
}

// Digits come out lowest first and are appended in reverse: 305 is collected as 5, 0, 3. The do
// loop makes 0 print as "0". The number must not be negative, as the cast would turn it into a
// large one.
void AppendNumber(QString& out, int n)
{
    char16_t digits[12];
    int len = 0;
    unsigned v = unsigned(n);
    do {
        digits[len++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    while (len)
        out += QChar(digits[--len]);
}
} // namespace

CE11_CreateSampleDB::CE11_CreateSampleDB(CKSX* doc)
{
    if (!doc)
        doc = CurrentDocument();
    if (doc && doc->m_pFileProcess) {
        CM01_FileProcess& fp = *doc->m_pFileProcess;
        m_pOrgDB = fp.m_pOrgDB.get();
        m_pFldFormat = fp.m_pFldFormat.get();
        m_pSampleDB = fp.m_pSampleDB.get();
        m_pInField = fp.m_pInField.get();
        m_pAve = fp.m_pAve.get();
        m_strReturn = fp.GetExcelReturn();
    }
    if (doc && doc->m_pInitial)
        m_pFrequencyTable = &doc->m_pInitial->m_FrequencyTable;
    // m_aFileStart holds the index of each file's first record in the joined list: files of 3 and
    // 5 records give 0 and 3. AppendLabel depends on the joined list having the files in the same
    // order as m_aOrder.
    if (m_pOrgDB) {
        m_aRecords = m_pOrgDB->GetAllRecords();
        int start = 0;
        for (const auto& order : m_pOrgDB->m_aOrder) {
            m_aFileStart.push_back(start);
            start += order->GetRecordCount();
        }
    }
}

CE11_CreateSampleDB::~CE11_CreateSampleDB() = default;

int CE11_CreateSampleDB::ExecProc()
{
    ZWT_TRACE("CE11_CreateSampleDB::ExecProc");
    // Results of an earlier run are dropped before anything can fail, so after a failed open the
    // lists are empty, not stale.
    m_aMinData.clear();
    m_aAveData.clear();
    m_aMaxData.clear();
    m_nLineNo = 0;
    m_bIncludeEmpty = m_pInField && m_pInField->GetNull() == 1;
    CZWTApp* app = CZWTApp::Instance();
    // Without an application object there is no setting to ask, and tags are counted.
    m_bCountTags = !app || app->GetINI()->GetWordCountCommandInclude() == 1;

    const QString path = CE01_CheckExportFile::ResolvePath(m_pFrequencyTable ? m_pFrequencyTable->GetValue() : QString());
    m_pOutput = std::make_unique<CUtf16TextFile>();
    if (path.isEmpty() || m_pOutput->Open(path) != 0) {
        ZWT_LOG(1, QStringLiteral("CE11_CreateSampleDB::ExecProc() [ERROR] %1").arg(path));
        ZWT_TRACE_ERROR();
        m_pOutput.reset();
        return 1;
    }

    const CM0102_FldFormat::OrderList& orders = m_pFldFormat ? m_pFldFormat->m_aOrder : NoColumns();
    WriteLine(QStringLiteral("★★ KSXで使用するフィールド番号と名称 ★★"));
    WriteLine(QStringLiteral("フィールド番号\t-\tフィールド名"));
    bool tabLogged = false; // a TAB in a name would start a new cell: it is written as a blank
    for (const auto& order : orders) {
        // Columns not in use are left out of this name list only; the distribution table below
        // covers them as well.
        if (order->m_nKSX < 1)
            continue;
        const QString name = order->GetName();
        // The exchange is reached only for a name with a TAB and returns the old flag, so just the
        // first such name is logged.
        if (name.contains(u'\t') && !std::exchange(tabLogged, true))
            CE62_IntermediateColumns::LogTab(QStringLiteral("CE11_CreateSampleDB::ExecProc()"), name, path);
        WriteLine(QStringLiteral("%1\t-\t%2").arg(order->m_nNum).arg(TableCell(name, m_strReturn)));
    }

    // i is the column's position, used both for the records and for the value lists.
    for (int i = 0; i < int(orders.size()); ++i) {
        CreateGroups(i);
        // The heading is written inside the loop, so a format without columns gets none.
        if (i == 0) {
            WriteLine(QStringLiteral("★★ フィールド別字数分布表 ★★"));
            WriteLine(QStringLiteral("フィールド番号\t字数\tレコード数\t先頭データ\t全レコード番号の集計"));
        }
        WriteDistribution(i);
        if (orders[size_t(i)]->m_nKSX >= 1) {
            m_aMinData.append(GetMinData());
            m_aMaxData.append(GetMaxData());
            // 0 takes the middle of the range, 1 the mean, any other value the most frequent
            // count. Without the setting the mean is used.
            const short kind = m_pAve ? m_pAve->GetValue() : 1;
            m_aAveData.append(kind == 0 ? GetMedData() : kind == 1 ? GetAveData() : GetModeData());
        } else {
            // Unused columns still get an empty entry, which keeps the list index equal to the
            // column position that StoreSampleRecords relies on.
            m_aMinData.append(QString());
            m_aAveData.append(QString());
            m_aMaxData.append(QString());
        }
    }
    m_aGroups.clear();

    // When the commit fails, the document's sample records are left as they were, because
    // StoreSampleRecords comes after it.
    if (m_pOutput->Commit() != 0) {
        ZWT_LOG(1, QStringLiteral("CE11_CreateSampleDB::ExecProc() [ERROR] %1: %2").arg(path, m_pOutput->ErrorString()));
        ZWT_TRACE_ERROR();
        m_pOutput.reset();
        return 1;
    }
    m_pOutput.reset();
    StoreSampleRecords();
    return 0;
}

// Each record is cleared first and refilled only if there is one value per column; on a mismatch
// it stays empty, so that names and values are not paired wrongly.
void CE11_CreateSampleDB::StoreSampleRecords()
{
    if (!m_pSampleDB)
        return;
    const CM0102_FldFormat::OrderList& orders = m_pFldFormat ? m_pFldFormat->m_aOrder : NoColumns();
    const struct {
        CM0103_Record* record;
        const QStringList* values;
    } targets[] = {{&m_pSampleDB->m_minRecord, &m_aMinData},
                   {&m_pSampleDB->m_aveRecord, &m_aAveData},
                   {&m_pSampleDB->m_maxRecord, &m_aMaxData}};
    for (const auto& t : targets) {
        t.record->Clear();
        if (!orders.empty() && qsizetype(orders.size()) == t.values->size())
            for (size_t c = 0; c < orders.size(); ++c)
                t.record->AddField(orders[c]->GetName(), t.values->at(qsizetype(c)));
    }
}

// Puts records with the same character count into one group that keeps the value of the first such
// record. For "ab", "c", "de" the result is count 1 with record 2, then count 2 with records 1 and
// 3 and first value "ab".
void CE11_CreateSampleDB::CreateGroups(int column)
{
    m_aGroups.clear();
    // Counts are few per column: a direct index from count to group.
    std::vector<int> byCount;
    for (size_t p = 0; p < m_aRecords.size(); ++p) {
        const QStringView value = m_aRecords[p].GetFieldView(column);
        const int count = CountCharacters(value, m_bCountTags);
        // Values of count 0 take part only if empty ones are included. If none are left, the
        // column has no groups, no table rows and empty sample values.
        if (count == 0 && !m_bIncludeEmpty)
            continue;
        if (size_t(count) >= byCount.size())
            byCount.resize(size_t(count) + 1, -1);
        // The reference is taken after the resize, which could otherwise invalidate it. -1 marks a
        // count not met so far.
        int& slot = byCount[size_t(count)];
        if (slot < 0) {
            slot = int(m_aGroups.size());
            m_aGroups.push_back(std::make_unique<CE11_SampleDBData>(value.toString(), count));
        }
        m_aGroups[size_t(slot)]->m_aRecordNo.push_back(int(p) + 1);
    }
    // Sorting has to wait until all records are placed, since byCount holds positions in the
    // unsorted list. GetMinData, GetMaxData, Nearest and GetModeData all rely on the ascending
    // order.
    std::stable_sort(m_aGroups.begin(), m_aGroups.end(),
                     [](const auto& a, const auto& b) { return a->m_nCount < b->m_nCount; });
}

QString CE11_CreateSampleDB::GetMinData() const
{
    return m_aGroups.empty() ? QString() : m_aGroups.front()->m_strFirstValue;
}

QString CE11_CreateSampleDB::GetMaxData() const
{
    return m_aGroups.empty() ? QString() : m_aGroups.back()->m_strFirstValue;
}

// Gives null only when there are no groups; callers test for that before they use the result.
const CE11_SampleDBData* CE11_CreateSampleDB::Nearest(float target) const
{
    if (m_aGroups.empty())
        return nullptr;
    const CE11_SampleDBData* best = m_aGroups.front().get();
    float bestDistance = std::fabs(target - float(best->m_nCount));
    for (size_t g = 1; g < m_aGroups.size(); ++g) {
        const float distance = std::fabs(target - float(m_aGroups[g]->m_nCount));
        if (distance < bestDistance)
            best = m_aGroups[g].get();
        // This keeps the distance of the preceding group, not of the best one. That is enough
        // because the counts ascend: distances shrink towards the target and then grow. On a tie
        // the smaller count stays. The groups must therefore be sorted.
        bestDistance = distance;
    }
    return best;
}

QString CE11_CreateSampleDB::GetMedData() const
{
    if (m_aGroups.empty())
        return QString();
    // This is the midpoint between the smallest and largest count, not the median over the
    // records, and it is rounded down: counts 3, 4 and 8 give 5, and the group of 4 is nearest.
    const int target = (m_aGroups.front()->m_nCount + m_aGroups.back()->m_nCount) / 2;
    return Nearest(float(target))->m_strFirstValue;
}

QString CE11_CreateSampleDB::GetAveData() const
{
    if (m_aGroups.empty())
        return QString();
    // The mean is weighted by the number of records: three records of count 2 and one of count 10
    // give 16 / 4 = 4, so the group of 2 is chosen.
    float sum = 0, records = 0;
    for (const auto& g : m_aGroups) {
        sum += float(g->m_nCount) * float(g->m_aRecordNo.size());
        records += float(g->m_aRecordNo.size());
    }
    return Nearest(sum / records)->m_strFirstValue;
}

QString CE11_CreateSampleDB::GetModeData() const
{
    const CE11_SampleDBData* best = nullptr;
    for (const auto& g : m_aGroups)
        if (!best || g->m_aRecordNo.size() > best->m_aRecordNo.size())
            best = g.get();
    return best ? best->m_strFirstValue : QString();
}

// Every line, headings included, starts with its running number from 1 and a TAB. The output must
// be open.
void CE11_CreateSampleDB::WriteLine(const QString& line)
{
    QString number;
    AppendNumber(number, ++m_nLineNo);
    number += u'\t';
    m_pOutput->Write(number);
    m_pOutput->WriteLine(line);
}

void CE11_CreateSampleDB::AppendLabel(QString& out, int index) const
{
    // Same text as the record label of the record choice: "n" in file 1, "n/f" in file f.
    const auto file = std::upper_bound(m_aFileStart.begin(), m_aFileStart.end(), index) - m_aFileStart.begin() - 1;
    AppendNumber(out, index - m_aFileStart[size_t(file)] + 1);
    if (file > 0) {
        out += u'/';
        AppendNumber(out, int(file) + 1);
    }
}

// Writes one row per group: column number, count, number of records, first value and the labels of
// all its records, separated by commas.
void CE11_CreateSampleDB::WriteDistribution(int column)
{
    QString row;
    for (const auto& g : m_aGroups) {
        row.clear();
        row.reserve(qsizetype(g->m_aRecordNo.size()) * 8 + g->m_strFirstValue.size() + 32);
        AppendNumber(row, column + 1);
        row += u'\t';
        AppendNumber(row, g->m_nCount);
        row += u'\t';
        AppendNumber(row, int(g->m_aRecordNo.size()));
        row += u'\t';
        row += TableCell(g->m_strFirstValue, m_strReturn);
        row += u'\t';
        for (size_t k = 0; k < g->m_aRecordNo.size(); ++k) {
            if (k)
                row += u',';
            // Group entries count records from 1, while AppendLabel expects an index from 0.
            AppendLabel(row, g->m_aRecordNo[k] - 1);
        }
        WriteLine(row);
    }
}
