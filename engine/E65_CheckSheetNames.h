#pragma once
// The interned texts of one check sheet: column names, statement names, and the per-record
// profiles (which columns a record wrote, how often, through which statements). Records with the
// same profile share it, so the sheet's memory grows with the distinct names and profiles, not
// with records times columns.
#include <QHash>
#include <QString>
#include <QStringList>
#include <unordered_map>
#include <vector>

class CE65_CheckSheetNames {
public:
    // The id of a name, registering it when new.
    int Column(const QString& name);
    int Statement(const QString& name);
    // The id of a registered column name, -1 when it was never registered.
    int FindColumn(const QString& name) const { return m_columnIds.value(name, -1); }
    const QString& ColumnName(int id) const { return m_columns[id]; }
    const QString& StatementName(int id) const { return m_statements[id]; }
    int GetColumnCount() const { return int(m_columns.size()); }

    // A profile is a flat list: for each column in first-output order its id, its count, the
    // number of statements and their ids. Equal lists share one id.
    int Profile(const std::vector<int>& flat);
    const std::vector<int>& GetProfile(int id) const { return m_profiles[size_t(id)]; }
    int GetProfileCount() const { return int(m_profiles.size()); }

private:
    QHash<QString, int> m_columnIds;
    QStringList m_columns;
    QHash<QString, int> m_statementIds;
    QStringList m_statements;
    std::vector<std::vector<int>> m_profiles;
    std::unordered_multimap<size_t, int> m_profileIds; // hash of the list -> id
};
