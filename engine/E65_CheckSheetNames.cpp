/*
 * Hands out dense ids, each the index of a name or profile in its list, so an id stays valid while
 * the object lives, as nothing is ever removed.
 */
#include "engine/E65_CheckSheetNames.h"

namespace {
size_t HashOf(const std::vector<int>& flat)
{
    size_t h = 1469598103934665603ull;
    for (int v : flat)
        h = (h ^ size_t(unsigned(v))) * 1099511628211ull;
    return h;
}

int Intern(QHash<QString, int>& ids, QStringList& names, const QString& name)
{
    const auto found = ids.constFind(name);
    if (found != ids.cend())
        return found.value();
    const int id = int(names.size());
    names.append(name);
    ids.insert(name, id);
    return id;
}
} // namespace

int CE65_CheckSheetNames::Column(const QString& name) { return Intern(m_columnIds, m_columns, name); }

int CE65_CheckSheetNames::Statement(const QString& name) { return Intern(m_statementIds, m_statements, name); }

// The hash only narrows the search: different lists can share one, so the full comparison decides.
// Without it a record could show the columns and statements of another.
int CE65_CheckSheetNames::Profile(const std::vector<int>& flat)
{
    const size_t h = HashOf(flat);
    auto range = m_profileIds.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        if (m_profiles[size_t(it->second)] == flat)
            return it->second;
    }
    const int id = int(m_profiles.size());
    m_profiles.push_back(flat);
    m_profiles.back().shrink_to_fit();
    m_profileIds.emplace(h, id);
    return id;
}
