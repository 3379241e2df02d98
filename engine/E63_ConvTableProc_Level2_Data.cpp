#include "engine/E63_ConvTableProc_Level2_Data.h"

CE63_ConvTableProc_Level2_Data::CE63_ConvTableProc_Level2_Data(const QString& key, const QString& replacement)
    : m_nKeyLength(int(key.size()))
{
    Add(key, replacement);
}

void CE63_ConvTableProc_Level2_Data::Add(const QString& key, const QString& replacement)
{
    m_aKeys.append(key);
    m_aReplacements.append(replacement);
}

// Hoare partition around the middle element. Which of several equal keys a search meets first
// depends on this exact order, so it is kept as it is rather than replaced by a library sort.
void CE63_ConvTableProc_Level2_Data::SortKeys(int first, int last)
{
    if (first >= last)
        return;
    const QString pivot = m_aKeys[(first + last) / 2];
    int i = first;
    int j = last;
    for (;;) {
        while (QStringView(m_aKeys[i]).compare(pivot) > 0)
            ++i;
        while (QStringView(pivot).compare(m_aKeys[j]) > 0)
            --j;
        if (i >= j)
            break;
        m_aKeys.swapItemsAt(i, j);
        m_aReplacements.swapItemsAt(i, j);
        ++i;
        --j;
    }
    if (first < i - 1)
        SortKeys(first, i - 1);
    if (j + 1 < last)
        SortKeys(j + 1, last);
}

bool CE63_ConvTableProc_Level2_Data::Search(QStringView text)
{
    m_strFound.clear();
    int low = 0;
    int high = int(m_aKeys.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = text.compare(m_aKeys[middle]);
        if (order < 0) {
            low = middle + 1;
        } else if (order == 0) {
            m_strFound = m_aReplacements[middle];
            return true;
        } else {
            high = middle - 1;
        }
    }
    return false;
}
