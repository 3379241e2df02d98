#pragma once
// One row of a loaded conversion table: a search string and its replacement, and the line of the
// table file it was read from.
#include <QString>

class CM030100_ConvTable;

class CM030100_ConvTableRecord {
public:
    CM030100_ConvTableRecord(CM030100_ConvTable* owner, const QString& search, const QString& replace)
        : m_pParent(owner), m_strSearch(search), m_strReplace(replace)
    {
    }
    virtual ~CM030100_ConvTableRecord() = default;

    const QString& GetSearch() const { return m_strSearch; }
    const QString& GetReplace() const { return m_strReplace; }

    CM030100_ConvTable* m_pParent;
    QString m_strSearch;
    QString m_strReplace;
    int m_nLine = 0; // 0: not read from a text file
};
