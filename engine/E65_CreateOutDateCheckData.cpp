/*
 * Collects the columns of one output record as cells, then swaps them for the id of a shared
 * profile. An entry is in one of two states, told by m_nProfile: -1 means that m_aCells holds the
 * data, any other value that the flat list in the names does. Each reader handles both, so the
 * answers are the same before and after Seal. The names must outlive an entry that shares them.
 */
#include "engine/E65_CreateOutDateCheckData.h"

#include "engine/E65_CheckSheetNames.h"

CE65_CreateOutDateCheckData::CE65_CreateOutDateCheckData(const CM010101_DBRecord& record)
    : m_record(record), m_pOwnNames(std::make_unique<CE65_CheckSheetNames>())
{
    m_pNames = m_pOwnNames.get();
}

CE65_CreateOutDateCheckData::CE65_CreateOutDateCheckData(const CM010101_DBRecord& record, CE65_CheckSheetNames* names)
    : m_record(record), m_pNames(names)
{
}

CE65_CreateOutDateCheckData::CE65_CreateOutDateCheckData(const CM010101_DBRecord& record, CE65_CheckSheetNames* names,
                                                         int profile)
    : m_record(record), m_pNames(names), m_nProfile(profile)
{
}

CE65_CreateOutDateCheckData::~CE65_CreateOutDateCheckData() = default;

// Only the record, the cells and the profile id are reset. The names stay, so ids handed out
// earlier remain valid.
void CE65_CreateOutDateCheckData::Restart(const CM010101_DBRecord& record)
{
    m_record = record;
    m_aCells.clear();
    m_nProfile = -1;
}

std::vector<CE65_CreateOutDateCheckData::Cell> CE65_CreateOutDateCheckData::Cells() const
{
    if (m_nProfile < 0)
        return m_aCells;
    std::vector<Cell> cells;
    const std::vector<int>& flat = m_pNames->GetProfile(m_nProfile);
    // A group takes 3 numbers plus its statement ids. In {4, 3, 2, 7, 9, 5, 1, 1, 7} column 4 was
    // written three times, through statements 7 and 9; the next group starts at 0 + 3 + 2 = 5 and
    // holds column 5, written once through 7.
    for (size_t i = 0; i + 2 < flat.size();) {
        Cell c{flat[i], flat[i + 1], {}};
        const int styles = flat[i + 2];
        for (int s = 0; s < styles; ++s)
            c.styles.AddStyle(flat[i + 3 + size_t(s)]);
        cells.push_back(std::move(c));
        i += 3 + size_t(styles);
    }
    return cells;
}

void CE65_CreateOutDateCheckData::AddFieldStyle(const QString& column, const QString& statement)
{
    AddFieldStyle(m_pNames->Column(column), m_pNames->Statement(statement));
}

void CE65_CreateOutDateCheckData::AddFieldStyle(int column, int statement)
{
    // A profile may be shared with other records, so it is never changed in place: its cells are
    // copied out and the entry collects again until the next Seal.
    if (m_nProfile >= 0) {
        m_aCells = Cells();
        m_nProfile = -1;
    }
    for (Cell& c : m_aCells) {
        if (c.column == column) {
            c.styles.AddStyle(statement);
            ++c.count;
            return;
        }
    }
    Cell c{column, 1, {}};
    c.styles.AddStyle(statement);
    m_aCells.push_back(std::move(c));
}

void CE65_CreateOutDateCheckData::Seal()
{
    // An entry without cells is sealed too: its empty list gets a profile id like any other, so a
    // sealed id does not prove that columns were written.
    if (m_nProfile >= 0)
        return;
    std::vector<int> flat;
    for (const Cell& c : m_aCells) {
        flat.push_back(c.column);
        flat.push_back(c.count);
        flat.push_back(int(c.styles.GetStyles().size()));
        flat.insert(flat.end(), c.styles.GetStyles().begin(), c.styles.GetStyles().end());
    }
    m_nProfile = m_pNames->Profile(flat);
    // The swap gives the memory back, which clear() would not have to do.
    std::vector<Cell>().swap(m_aCells);
}

// To be called only while sealed, as m_nProfile is used as an index unchecked.
qsizetype CE65_CreateOutDateCheckData::FindInProfile(int column) const
{
    const std::vector<int>& flat = m_pNames->GetProfile(m_nProfile);
    for (size_t i = 0; i + 2 < flat.size(); i += 3 + size_t(flat[i + 2])) {
        if (flat[i] == column)
            return qsizetype(i);
    }
    return -1;
}

bool CE65_CreateOutDateCheckData::HasFields() const
{
    return m_nProfile >= 0 ? !m_pNames->GetProfile(m_nProfile).empty() : !m_aCells.empty();
}

void CE65_CreateOutDateCheckData::ForEachField(const std::function<void(int column, int count)>& visit) const
{
    if (m_nProfile >= 0) {
        const std::vector<int>& flat = m_pNames->GetProfile(m_nProfile);
        for (size_t i = 0; i + 2 < flat.size(); i += 3 + size_t(flat[i + 2]))
            visit(flat[i], flat[i + 1]);
        return;
    }
    for (const Cell& c : m_aCells)
        visit(c.column, c.count);
}

int CE65_CreateOutDateCheckData::GetFieldCountById(int column) const
{
    // FindColumn gives -1 for a name never registered, so such a name ends here as absent.
    if (column < 0)
        return 0;
    if (m_nProfile >= 0) {
        const qsizetype at = FindInProfile(column);
        return at < 0 ? 0 : m_pNames->GetProfile(m_nProfile)[size_t(at) + 1];
    }
    for (const Cell& c : m_aCells) {
        if (c.column == column)
            return c.count;
    }
    return 0;
}

QString CE65_CreateOutDateCheckData::GetFieldStylesById(int column) const
{
    if (column < 0)
        return {};
    if (m_nProfile >= 0) {
        const qsizetype at = FindInProfile(column);
        if (at < 0)
            return {};
        const std::vector<int>& flat = m_pNames->GetProfile(m_nProfile);
        // From the index of the column id, the number of statements is 2 further on and their ids
        // begin 3 further on.
        return CE65_CreateOutDateCheckStyle::Join(*m_pNames, flat.data() + at + 3, size_t(flat[size_t(at) + 2]));
    }
    for (const Cell& c : m_aCells) {
        if (c.column == column)
            return CE65_CreateOutDateCheckStyle::Join(*m_pNames, c.styles.GetStyles().data(),
                                                      c.styles.GetStyles().size());
    }
    return {};
}

int CE65_CreateOutDateCheckData::GetFieldCount(const QString& column) const
{
    return GetFieldCountById(m_pNames->FindColumn(column));
}

QString CE65_CreateOutDateCheckData::GetFieldStyles(const QString& column) const
{
    return GetFieldStylesById(m_pNames->FindColumn(column));
}
