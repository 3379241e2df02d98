#include "engine/E63_ConvTableProc_Level2.h"

#include "engine/E63_ConvTableProc_Level2_Data.h"
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"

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
    DeleteData();
    CreateData();
    if (!m_aData.empty()) {
        SortData(0, int(m_aData.size()) - 1);
        for (CE63_ConvTableProc_Level2_Data* data : m_aData)
            data->SortKeys(0, data->GetCount() - 1);
    }
    ConversionProc();
    return 0;
}

void CE63_ConvTableProc_Level2::CreateData()
{
    const CM030100_ConvTable* table = m_pTable != nullptr ? m_pTable->GetTable() : nullptr;
    if (table == nullptr)
        return;
    const int rows = table->GetRecordCount();
    for (int row = 0; row < rows; ++row) {
        const CM030100_ConvTableRecord& record = table->GetRecord(row);
        const int index = GetDataIndex(record.GetSearch());
        if (index >= 0)
            m_aData[size_t(index)]->Add(record.GetSearch(), record.GetReplace());
        else
            m_aData.push_back(new CE63_ConvTableProc_Level2_Data(record.GetSearch(), record.GetReplace()));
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

// Walks the text with an index; each position costs one binary search per group at most.
void CE63_ConvTableProc_Level2::ConversionProc()
{
    const QString text = m_strOutput;
    const qsizetype length = text.size();
    QString result;
    result.reserve(length);
    qsizetype pos = 0;
    while (pos < length) {
        const qsizetype rest = length - pos;
        bool found = false;
        for (CE63_ConvTableProc_Level2_Data* data : m_aData) {
            const int keyLength = data->GetKeyLength();
            if (keyLength < 1 || rest < keyLength)
                continue;
            if (data->Search(QStringView(text).mid(pos, keyLength))) {
                result += data->m_strFound;
                pos += keyLength;
                found = true;
                break;
            }
        }
        if (!found) {
            result += text[pos];
            ++pos;
        }
    }
    m_strOutput = result;
}

void CE63_ConvTableProc_Level2::DeleteData()
{
    for (CE63_ConvTableProc_Level2_Data* data : m_aData)
        delete data;
    m_aData.clear();
}
