/*
 * Collects the processed values of a column in parts and joins them into one shared text. RowsOf
 * can first supply the row array, CPart::Add then fills a part, and SetColumn appends the parts in
 * row order, shifting their numbers, and lets MergeRepeats fold values that several parts hold.
 * GetValue and ReplaceValues afterwards work on the stored values without touching the rows. Value
 * k runs from the end of value k - 1 to its own end, and an empty row list means that row p takes
 * value p. Ends and value numbers are 32 bits wide, which limits the text of a column.
 */
#include "engine/E64_NewDataColumns.h"

#include "model/M010101_RecordList.h"

#include <QHash>

namespace {
// Stands for no value: the result of a failed search, and a number that fails the range test in
// Prefetch.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// A part stops looking values up once this many rows show that most of its values are new.
constexpr std::size_t kLookUpTrial = 1024;
} // namespace

CE64_NewDataColumns::CE64_NewDataColumns(const CM010101_RecordList* records, int columns)
    : m_pRecords(records), m_aColumns(std::size_t(std::max(columns, 0)))
{
}

CE64_NewDataColumns::CE64_NewDataColumns(std::vector<CM010101_DBRecord> samples, int columns)
    : m_aSamples(std::move(samples)), m_aColumns(std::size_t(std::max(columns, 0)))
{
}

std::size_t CE64_NewDataColumns::GetRowCount() const
{
    return m_pRecords != nullptr ? m_pRecords->size() : m_aSamples.size();
}

CM010101_DBRecord CE64_NewDataColumns::Row(std::size_t row) const
{
    if (m_pRecords != nullptr)
        return row < m_pRecords->size() ? CM010101_DBRecord((*m_pRecords)[row]) : CM010101_DBRecord();
    return row < m_aSamples.size() ? m_aSamples[row] : CM010101_DBRecord();
}

// A hint to the processor that changes no result. DB columns are passed over because they hold no
// text here.
void CE64_NewDataColumns::Prefetch(std::size_t row) const
{
    for (const Column& c : m_aColumns) {
        if (c.dbIndex >= 0)
            continue;
        const std::size_t k = c.rowValue.empty() ? row : (row < c.rowValue.size() ? c.rowValue[row] : kNone);
        if (k < c.ends.size())
            __builtin_prefetch(c.text.constData() + (k == 0 ? 0 : c.ends[k - 1]));
    }
}

// The fresh Column drops any text and row list from before, so nothing stale stays beside the DB
// index.
void CE64_NewDataColumns::SetDBColumn(int column, int index)
{
    Column& c = m_aColumns[std::size_t(column)];
    c = Column();
    c.dbIndex = index;
}

// With ends 3, 3, 7, value 0 is characters 0 to 2, value 1 is empty and value 2 is characters 3 to
// 6. k must be below GetValueCount; it is not checked.
QStringView CE64_NewDataColumns::GetValue(int column, std::size_t k) const
{
    const Column& c = m_aColumns[std::size_t(column)];
    const std::uint32_t start = k == 0 ? 0 : c.ends[k - 1];
    return QStringView(c.text).mid(qsizetype(start), qsizetype(c.ends[k] - start));
}

QStringView CE64_NewDataColumns::CPart::ValueAt(std::uint32_t k) const
{
    const std::uint32_t start = k == 0 ? 0 : m_aEnds[k - 1];
    return QStringView(m_text).mid(qsizetype(start), qsizetype(m_aEnds[k] - start));
}

// Slots hold the value number plus 1, so 0 can mark an empty one. The table size is a power of two
// (64, then doubled), which lets the mask wrap the search around.
std::uint32_t CE64_NewDataColumns::CPart::Find(QStringView value, std::size_t hash) const
{
    if (m_aSlots.empty())
        return kNone;
    const std::size_t mask = m_aSlots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = m_aSlots[at];
        if (slot == 0)
            return kNone;
        // Different values can share a slot chain, so the text itself decides, not the hash.
        if (ValueAt(slot - 1) == value)
            return slot - 1;
    }
}

// k must be the newest value, with all earlier ones already entered. A table of 64 takes values 0
// to 31; value 32 needs 66 slots by the test below and doubles it to 128.
void CE64_NewDataColumns::CPart::Remember(std::uint32_t k, std::size_t hash)
{
    // At most half full, so a search always meets an empty slot.
    if (std::size_t(k + 1) * 2 > m_aSlots.size()) {
        std::vector<std::uint32_t> table(std::max<std::size_t>(64, m_aSlots.size() * 2), 0);
        const std::size_t mask = table.size() - 1;
        // Slots keep no hashes, so each old value is hashed again from its text. This must be the
        // same qHash call as in Add, or Find would miss these values.
        for (std::uint32_t old = 0; old < k; ++old) {
            std::size_t at = qHash(ValueAt(old)) & mask;
            while (table[at] != 0)
                at = (at + 1) & mask;
            table[at] = old + 1;
        }
        m_aSlots = std::move(table);
    }
    const std::size_t mask = m_aSlots.size() - 1;
    std::size_t at = hash & mask;
    while (m_aSlots[at] != 0)
        at = (at + 1) & mask;
    m_aSlots[at] = k + 1;
}

// Adding a, a, b, a gives the text "ab", the ends 1, 2 and the rows 0, 0, 1, 0: the second a
// matches the newest value, the last one is found through the table.
void CE64_NewDataColumns::CPart::Add(QStringView value)
{
    const std::uint32_t count = std::uint32_t(m_aEnds.size());
    // Sorted records often repeat the value before them: that one is looked at first.
    if (count > 0 && ValueAt(count - 1) == value) {
        PushRow(count - 1);
        return;
    }
    std::size_t hash = 0;
    if (m_bLookUp) {
        hash = qHash(value);
        const std::uint32_t found = Find(value, hash);
        if (found != kNone) {
            PushRow(found);
            return;
        }
    }
    m_text.append(value);
    m_aEnds.push_back(std::uint32_t(m_text.size()));
    PushRow(count);
    if (!m_bLookUp)
        return;
    // At row 1024 a part with 513 values gives up, one with 512 goes on. The test is repeated with
    // each new value, so a part can also give up later. From then on only a repeat of the newest
    // value is caught.
    if (!m_bAlways && GetRowCount() >= kLookUpTrial && m_aEnds.size() * 2 > GetRowCount()) {
        m_bLookUp = false; // mostly distinct values: looking them up costs more than it saves
        // Swapping with an empty vector frees the memory, which clear() would keep.
        std::vector<std::uint32_t>().swap(m_aSlots);
        return;
    }
    Remember(count, hash);
}

// The pointer is good only until the row list is replaced, so the parts must be done writing
// before another call that resets this column.
std::uint32_t* CE64_NewDataColumns::RowsOf(int column, std::size_t rows)
{
    Column& c = m_aColumns[std::size_t(column)];
    c = Column();
    c.rowValue.assign(rows, 0);
    return c.rowValue.data();
}

// Numbers inside a part start at 0 and are shifted by what stands before it: after a part with 3
// values, the next part's value 0 becomes 3. Text ends move by the length of the text so far.
void CE64_NewDataColumns::SetColumn(int column, std::vector<CPart>& parts)
{
    Column& c = m_aColumns[std::size_t(column)];
    // Parts that wrote their rows in place (RowsOf) leave them there; others bring lists.
    const bool inPlace = !parts.empty() && parts.front().m_pRows != nullptr;
    // A reset of an in-place column would discard the rows just written. The first part decides
    // for all of them, so the two kinds must not be mixed.
    if (!inPlace)
        c = Column();
    qsizetype length = 0;
    std::size_t values = 0;
    std::size_t rows = 0;
    for (const CPart& part : parts) {
        length += part.m_text.size();
        values += part.m_aEnds.size();
        rows += part.GetRowCount();
    }
    c.text.reserve(length);
    c.ends.reserve(values);
    if (!inPlace)
        c.rowValue.reserve(rows);
    std::size_t row = 0;
    for (CPart& part : parts) {
        const std::uint32_t textBase = std::uint32_t(c.text.size());
        const std::uint32_t valueBase = std::uint32_t(c.ends.size());
        c.text.append(part.m_text);
        for (std::uint32_t end : part.m_aEnds)
            c.ends.push_back(textBase + end);
        if (inPlace) {
            // Matches what the part wrote only if its first row equals the number of rows in the
            // parts before it.
            for (std::size_t i = 0; i < part.m_nRows; ++i)
                c.rowValue[row + i] += valueBase;
        } else {
            for (std::uint32_t k : part.m_aRowValue)
                c.rowValue.push_back(valueBase + k);
        }
        // Has to come before the part is reset, which sets its row count to 0. The reset frees
        // each part once it is copied, so the column is not held twice in full.
        row += part.GetRowCount();
        part = CPart();
    }
    // Merging costs a hash of all values, so it is done only where repeats are common: 4 values
    // for 10 rows are merged, 5 are not. Equal values can therefore remain in a column.
    if (c.ends.size() * 2 < rows)
        MergeRepeats(c);
    // Every row its own value: the rows need no list of which.
    bool own = c.ends.size() == rows;
    for (std::size_t p = 0; own && p < rows; ++p)
        own = c.rowValue[p] == p;
    // Value() takes an empty list to mean the row number itself, so dropping it changes no result.
    if (own)
        std::vector<std::uint32_t>().swap(c.rowValue);
}

// Values x, y, x become the text "xy" with the mapping 0, 1, 0, so a row that took value 2 now
// takes value 0.
void CE64_NewDataColumns::MergeRepeats(Column& c)
{
    // The keys are views into c.text, which must therefore stay unchanged until the loop is over;
    // the new text is built apart and moved in at the end.
    QHash<QStringView, std::uint32_t> first;
    std::vector<std::uint32_t> to(c.ends.size());
    QString text;
    std::vector<std::uint32_t> ends;
    for (std::size_t k = 0; k < c.ends.size(); ++k) {
        const std::uint32_t start = k == 0 ? 0 : c.ends[k - 1];
        const QStringView value = QStringView(c.text).mid(qsizetype(start), qsizetype(c.ends[k] - start));
        const auto found = first.constFind(value);
        if (found != first.constEnd()) {
            to[k] = found.value();
            continue;
        }
        to[k] = std::uint32_t(ends.size());
        first.insert(value, to[k]);
        text.append(value);
        ends.push_back(std::uint32_t(text.size()));
    }
    if (ends.size() == c.ends.size())
        return;
    for (std::uint32_t& k : c.rowValue)
        k = to[k];
    c.text = std::move(text);
    c.ends = std::move(ends);
}

// The new text is complete before the old one is replaced, so the views may point into the
// column's own text. Values that have become equal are not merged.
void CE64_NewDataColumns::ReplaceValues(int column, const std::vector<QStringView>& values)
{
    Column& c = m_aColumns[std::size_t(column)];
    qsizetype length = 0;
    for (QStringView v : values)
        length += v.size();
    QString text;
    text.reserve(length);
    std::vector<std::uint32_t> ends;
    ends.reserve(values.size());
    for (QStringView v : values) {
        text.append(v);
        ends.push_back(std::uint32_t(text.size()));
    }
    c.text = std::move(text);
    c.ends = std::move(ends);
}
