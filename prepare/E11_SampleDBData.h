#pragma once
// One character count of one column while the sample records are chosen: the first value met with
// that count and the working-list positions of every record whose value has it.
#include <QString>
#include <vector>

class CE11_SampleDBData {
public:
    CE11_SampleDBData(const QString& value, int count) : m_strFirstValue(value), m_nCount(count) {}
    virtual ~CE11_SampleDBData() = default;

    QString m_strFirstValue;
    int m_nCount;
    std::vector<int> m_aRecordNo; // 1-based working-list positions, in the order met
};
