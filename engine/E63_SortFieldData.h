#pragma once
// The data of one sort key: its column, direction and conversion tables, and one sort value per
// record (the column value after the tables), in the order of the records being sorted.
#include <QString>
#include <QStringList>
#include <vector>

class CM0301_Field;
class CM030101_ConversionTable;

class CE63_SortFieldData {
public:
    explicit CE63_SortFieldData(const CM0301_Field* sortKey);
    virtual ~CE63_SortFieldData();

    void AddSortValue(const QString& value) { m_aSortValue.append(value); }
    // A copy of sort value i; empty outside the values.
    QString GetSortValue(int index) const { return m_aSortValue.value(index); }
    int GetSortValueCount() const { return int(m_aSortValue.size()); }
    bool IsDescending() const { return m_nOrder == 1; }

    int m_nNum = 0;
    QString m_strName;
    short m_nOrder = 0; // 0 ascending, 1 descending
    std::vector<CM030101_ConversionTable*> m_aConvTable; // not owned
    QStringList m_aSortValue;
};
