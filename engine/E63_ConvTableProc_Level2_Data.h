#pragma once
// The rows of a conversion table whose search strings have one length (in UTF-16 code units),
// kept ordered from the greatest key to the smallest so a lookup is one binary search.
#include <QString>
#include <QStringList>
#include <QStringView>

class CE63_ConvTableProc_Level2_Data {
public:
    CE63_ConvTableProc_Level2_Data(const QString& key, const QString& replacement);
    virtual ~CE63_ConvTableProc_Level2_Data() = default;

    void Add(const QString& key, const QString& replacement);
    // Orders keys first .. last from the greatest to the smallest; replacements move with them.
    void SortKeys(int first, int last);
    // True when `text` equals a key; its replacement becomes the found one.
    bool Search(QStringView text);
    QString GetValue() const { return m_strFound; }

    int GetKeyLength() const { return m_nKeyLength; }
    int GetCount() const { return int(m_aKeys.size()); }

    int m_nKeyLength;
    QStringList m_aKeys;
    QStringList m_aReplacements;
    QString m_strFound;
};
