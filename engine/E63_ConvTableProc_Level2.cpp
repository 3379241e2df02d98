#include "engine/E63_ConvTableProc_Level2.h"

#include "engine/E63_ConvTableProc_Level2_Data.h"
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/ComposedText.h"
#include "platform/Graphemes.h"

#include <utility>

CE63_ConvTableProc_Level2::CE63_ConvTableProc_Level2(const QString& input, CM030100_ConvTableFile* table)
    : m_strInput(input), m_pTable(table)
{
}

CE63_ConvTableProc_Level2::~CE63_ConvTableProc_Level2()
{
    DeleteData();
}

int CE63_ConvTableProc_Level2::ExecProc()
{
    m_strOutput = m_strInput;
    Prepare();
    ConversionProc();
    return 0;
}

void CE63_ConvTableProc_Level2::Prepare()
{
    DeleteData();
    CreateData();
    if (m_aData.empty())
        return;
    SortData(0, int(m_aData.size()) - 1);
    for (CE63_ConvTableProc_Level2_Data* data : m_aData)
        data->SortKeys(0, data->GetCount() - 1);
}

void CE63_ConvTableProc_Level2::CreateData()
{
    const CM030100_ConvTable* table = m_pTable != nullptr ? m_pTable->GetTable() : nullptr;
    if (table == nullptr)
        return;
    const int rows = table->GetRecordCount();
    QString buffer;
    for (int row = 0; row < rows; ++row) {
        const CM030100_ConvTableRecord& record = table->GetRecord(row);
        // Texts are looked up composed, so the keys are too.
        const QString key = CGraphemes::Composed(record.GetSearch(), buffer).toString();
        const int index = GetDataIndex(key);
        if (index >= 0)
            m_aData[size_t(index)]->Add(key, record.GetReplace());
        else
            m_aData.push_back(new CE63_ConvTableProc_Level2_Data(key, record.GetReplace()));
    }
}

int CE63_ConvTableProc_Level2::GetDataIndex(QStringView key) const
{
    for (size_t i = 0; i < m_aData.size(); ++i) {
        if (m_aData[i]->GetKeyLength() == int(key.size()))
            return int(i);
    }
    return -1;
}

void CE63_ConvTableProc_Level2::SortData(int first, int last)
{
    if (first >= last)
        return;
    const int pivot = m_aData[size_t((first + last) / 2)]->GetKeyLength();
    int i = first;
    int j = last;
    for (;;) {
        while (m_aData[size_t(i)]->GetKeyLength() > pivot)
            ++i;
        while (pivot > m_aData[size_t(j)]->GetKeyLength())
            --j;
        if (i >= j)
            break;
        std::swap(m_aData[size_t(i)], m_aData[size_t(j)]);
        ++i;
        --j;
    }
    if (first < i - 1)
        SortData(first, i - 1);
    if (j + 1 < last)
        SortData(j + 1, last);
}

void CE63_ConvTableProc_Level2::ConversionProc()
{
    m_strOutput = ConvertText(m_strOutput);
}

namespace {
// Where a character of the text starts and ends, and between CR and LF, which a table matches one by
// one (a row of a line feed finds the one of CR LF).
bool IsEdge(QStringView text, qsizetype pos)
{
    return CGraphemes::IsBoundary(text, pos) || (text[pos - 1] == u'\r' && text[pos] == u'\n');
}
} // namespace

// Walks the composed text with an index; each place costs one binary search per group at most. A
// key matches whole characters: it starts and ends at edges, but for a key that itself starts with a
// mark, a selector, a joiner or a modifier, which may start inside a character, or ends with one,
// which may end inside one (a row of U+E0100 takes the selector from 葛 with it; カ is not in ガ).
QString CE63_ConvTableProc_Level2::ConvertText(const QString& text) const
{
    const CComposedText composed(text);
    const QStringView t = composed.Text();
    const qsizetype length = t.size();
    QString result;
    result.reserve(length);
    qsizetype pos = 0; // a key may start here when `startable`
    bool startable = true;
    qsizetype kept = 0; // what no key replaced is written as read, from here in the text as read
    while (pos < length) {
        const qsizetype rest = length - pos;
        bool found = false;
        for (auto data = m_aData.begin(); startable && !found && data != m_aData.end(); ++data) {
            const int keyLength = (*data)->GetKeyLength();
            if (keyLength < 1 || rest < keyLength || !(*data)->Search(t.sliced(pos, keyLength)))
                continue;
            const qsizetype end = pos + keyLength;
            const bool edge = IsEdge(t, end);
            if (!edge && !CGraphemes::IsExtenderBefore(t, end))
                continue;
            // Only what was read as such (not the カ of ガ made of カ and U+3099 with ゙ after).
            const qsizetype readPos = composed.ReadAt(pos), readEnd = composed.ReadAt(end);
            if (readPos < 0 || readEnd < 0)
                continue;
            result += QStringView(text).sliced(kept, readPos - kept);
            result += (*data)->m_strFound;
            pos = end;
            startable = edge || CGraphemes::IsExtenderAt(t, end);
            kept = readEnd;
            found = true;
        }
        if (!found) {
            do
                ++pos;
            while (!IsEdge(t, pos) && !CGraphemes::IsExtenderAt(t, pos));
            startable = true;
        }
    }
    result += QStringView(text).sliced(kept);
    return result;
}

void CE63_ConvTableProc_Level2::DeleteData()
{
    for (CE63_ConvTableProc_Level2_Data* data : m_aData)
        delete data;
    m_aData.clear();
}
