#include "engine/E63_SortRecord.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E63_ConvTableProc.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "engine/E63_SortFieldData.h"
#include "engine/E6403_ConversionTable.h"
#include "model/KSX.h"
#include "model/M0102_FldFormat.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M030100_ConvTable.h"
#include "platform/Graphemes.h"
#include "platform/Parallel.h"
#include "model/M03_SortKeys.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>

namespace {
const QString kJoin = QStringLiteral("\r\r");
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kAscendingEnd = 0x0001;
constexpr char16_t kDescendingEnd = 0xFFFF;

// A value as it is compared: "\r\n" stays, any other carriage return is dropped.
QString CleanValue(QStringView value)
{
    if (!value.contains(kCR))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c != kCR || (i + 1 < value.size() && value[i + 1] == kLF))
            out += QChar(c);
    }
    return out;
}

// The joined text back into values: "\r\r" ends a value, "\r\n" stays in it, any other carriage
// return is dropped.
QStringList SplitValues(const QString& joined)
{
    QStringList values;
    QString current;
    const qsizetype length = joined.size();
    qsizetype start = 0; // the first unit not yet taken into the current value
    for (qsizetype i = 0; i < length; ++i) {
        if (joined[i] != kCR)
            continue;
        current += QStringView(joined).mid(start, i - start);
        const char16_t next = i + 1 < length ? joined[i + 1].unicode() : 0;
        if (next == kLF) {
            current += QChar(kCR);
        } else if (next == kCR) {
            values.append(current);
            current.clear();
            ++i;
        }
        start = i + 1;
    }
    current += QStringView(joined).mid(start);
    values.append(current);
    return values;
}

// Runs the tables over a text in order; 0, or the first failure.
int ApplyTables(const std::vector<CM030101_ConversionTable*>& tables, QString& text)
{
    for (CM030101_ConversionTable* table : tables) {
        CE63_ConvTableProc proc(text, table);
        if (const int result = proc.ExecProc(); result != 0)
            return result;
        text = proc.GetOutput();
    }
    return 0;
}

// "%0*d" without a temporary string.
void AppendPadded(std::u16string& text, int value, int width)
{
    if (value < 0) {
        const QString number = QString::number(value).rightJustified(width, u'0');
        text.append(reinterpret_cast<const char16_t*>(number.constData()), size_t(number.size()));
        return;
    }
    char16_t digits[12];
    int count = 0;
    unsigned rest = unsigned(value);
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (count < width)
        text.append(size_t(width - count), u'0');
    while (count > 0)
        text.push_back(digits[--count]);
}

std::u16string_view UnitsOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())};
}

// Reorders entries first .. first + order.size() - 1 of a list by the positions in `order`.
template <typename List>
void Permute(List& list, int first, const std::vector<int>& order)
{
    std::vector<typename List::value_type> moved;
    moved.reserve(order.size());
    for (int from : order)
        moved.push_back(std::move(list[from]));
    for (size_t k = 0; k < moved.size(); ++k)
        list[first + qsizetype(k)] = std::move(moved[k]);
}
} // namespace

CE63_SortRecord::CE63_SortRecord(CE62_SelectRecord* selectRecord) : m_pSelectRecord(selectRecord)
{
    TakeDocument();
    if (selectRecord != nullptr)
        m_aRecords = selectRecord->m_aSelectRecords;
}

CE63_SortRecord::CE63_SortRecord(const RecordList& records) : m_aRecords(records)
{
    TakeDocument();
}

CE63_SortRecord::~CE63_SortRecord()
{
    for (CE63_SortFieldData* data : m_aSortFieldData)
        delete data;
}

void CE63_SortRecord::TakeDocument()
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* document = app != nullptr ? app->GetDocument() : nullptr;
    if (document == nullptr)
        return;
    if (document->m_pFileProcess)
        m_pFldFormat = document->m_pFileProcess->m_pFldFormat.get();
    m_pSortKeys = document->m_pSortKeys.get();
}

int CE63_SortRecord::ExecProc()
{
    const int keyCount = m_pSortKeys != nullptr ? m_pSortKeys->GetCount() : 0;
    const int recordCount = int(m_aRecords.size());
    CZWTApp* app = CZWTApp::Instance();
    if (app != nullptr)
        app->SetProgress(QStringLiteral("ソートを実行しています..."), 0, keyCount + recordCount, 1);
    m_bCancelled = false;
    m_aSortRecords.clear();
    if (recordCount == 0)
        return 0;
    if (keyCount == 0) {
        m_aSortRecords = m_aRecords;
        return 0;
    }
    // Without the key table the values of keys without tables are never copied.
    if (const int result = SetSortData(m_bKeyTable); result != 0) {
        ZWT_LOG(1, QStringLiteral("CE63_SortRecord::ExecProc() [ERROR]"));
        return result;
    }
    if (m_bCancelled)
        return 0;
    if (!m_bKeyTable) {
        if (SortByValues()) {
            // Only the key table reads the values again.
            for (CE63_SortFieldData* data : m_aSortFieldData)
                QStringList().swap(data->m_aSortValue);
            return 0;
        }
        AddPlainValues();
    }
    MakeSortKey();
    if (m_bCancelled)
        return 0;
    QuickSort(0, recordCount - 1);
    m_aSortRecords.reserve(size_t(recordCount));
    for (const KeyEntry& entry : m_aKeyTable)
        m_aSortRecords.push_back(m_aRecords[size_t(entry.index.toInt())]);
    return 0;
}

int CE63_SortRecord::GetFieldIndex(const QString& name) const
{
    return m_pFldFormat != nullptr ? m_pFldFormat->GetOrderIndex(name) : -1;
}

int CE63_SortRecord::SetSortData(bool plainValues)
{
    CZWTApp* app = CZWTApp::Instance();
    const int recordCount = int(m_aRecords.size());
    for (int k = 0; k < m_pSortKeys->GetCount(); ++k) {
        auto* data = new CE63_SortFieldData(m_pSortKeys->GetField(k));
        m_aSortFieldData.push_back(data);
        const int index = GetFieldIndex(data->m_strName);
        if (data->m_aConvTable.empty() && !plainValues) {
            // AddPlainValues or SortByValues reads the column.
        } else if (index < 0) {
            data->m_aSortValue.reserve(recordCount);
            for (int i = 0; i < recordCount; ++i)
                data->AddSortValue(QString());
        } else if (data->m_aConvTable.empty()) {
            data->m_aSortValue.reserve(recordCount);
            for (const CM010101_OrgDBRecord record : m_aRecords)
                data->AddSortValue(CleanValue(record.GetFieldView(index)));
        } else if (const int result = ConvertColumn(*data, index); result != 0) {
            if (result == CE63_ConvTableProc::kCancelled) { // a cancel while a script ran
                m_bCancelled = true;
                return 0;
            }
            ZWT_LOG(1, QStringLiteral("CE63_SortRecord::SetSortData() [ERROR]"));
            return result;
        }
        if (app != nullptr && app->StepSubProgress()) {
            m_bCancelled = true;
            return 0;
        }
    }
    return 0;
}

// Lookup tables without a carriage return in any row match within one value only, so a column
// without carriage returns converts the same one distinct value at a time as joined; a column of
// few distinct values (categories, places) then converts in a moment.
bool CE63_SortRecord::ConvertDistinctValues(CE63_SortFieldData& data, int index)
{
    std::vector<std::unique_ptr<CE63_ConvTableProc_Level2>> lookups;
    for (CM030101_ConversionTable* table : data.m_aConvTable) {
        const CM030100_ConvTable* loaded = table != nullptr ? table->GetTable() : nullptr;
        if (loaded == nullptr || CE63_ConvTableProc::GetLevel(*table) != 2)
            return false;
        for (int i = 0; i < loaded->GetRecordCount(); ++i) {
            const CM030100_ConvTableRecord& row = loaded->GetRecord(i);
            if (row.GetSearch().contains(kCR) || row.GetReplace().contains(kCR))
                return false;
        }
        lookups.push_back(std::make_unique<CE63_ConvTableProc_Level2>(QString(), table));
        lookups.back()->Prepare();
    }
    const bool plain = std::none_of(m_aRecords.begin(), m_aRecords.end(), [&](const CM010101_OrgDBRecord& record) {
        return record.GetFieldView(index).contains(kCR);
    });
    if (!plain)
        return false;
    QHash<QStringView, QString> converted; // keys view the records' own values, which outlive the sort
    data.m_aSortValue.clear();
    data.m_aSortValue.reserve(qsizetype(m_aRecords.size()));
    for (const CM010101_OrgDBRecord record : m_aRecords) {
        const QStringView value = record.GetFieldView(index);
        auto it = converted.constFind(value);
        if (it == converted.constEnd()) {
            QString text = value.toString();
            for (const auto& lookup : lookups)
                text = lookup->ConvertText(text);
            it = converted.insert(value, text);
        }
        data.m_aSortValue.append(*it);
    }
    return true;
}

int CE63_SortRecord::ConvertColumn(CE63_SortFieldData& data, int index)
{
    if (ConvertDistinctValues(data, index))
        return 0;
    const std::vector<CM030100_ConvTableFile*> files(data.m_aConvTable.begin(), data.m_aConvTable.end());
    const auto runsPerl = [](const CM030100_ConvTableFile* file) { return CE63_ConvTableProc::GetLevel(*file) != 2; };
    if (std::any_of(files.begin(), files.end(), runsPerl)) {
        // A Perl table takes the values one by one, in record order, and each sort value is what
        // the tables gave for that record's value, carriage returns included.
        data.m_aSortValue.clear();
        data.m_aSortValue.reserve(qsizetype(m_aRecords.size()));
        return CE6403_ConversionTable(QString(), files)
            .ExecEach(
                m_aRecords.size(), [&](std::size_t i) { return m_aRecords[i].GetFieldView(index); },
                [&](QStringView value) { data.AddSortValue(value.toString()); },
                [&](std::size_t i) { return CE63_ConvTableProc::RecordText(m_aRecords[i]); });
    }
    // Lookups: the whole column goes through each table once, unless a value holds the joining text.
    const bool joinable = std::none_of(m_aRecords.begin(), m_aRecords.end(), [&](const CM010101_OrgDBRecord& record) {
        return record.GetFieldView(index).contains(kJoin);
    });
    if (joinable) {
        qsizetype size = 0;
        for (const CM010101_OrgDBRecord record : m_aRecords)
            size += record.GetFieldView(index).size() + kJoin.size();
        QString joined;
        joined.reserve(size);
        for (size_t i = 0; i < m_aRecords.size(); ++i) {
            if (i > 0)
                joined += kJoin;
            joined += m_aRecords[i].GetFieldView(index);
        }
        if (const int result = ApplyTables(data.m_aConvTable, joined); result != 0)
            return result;
        QStringList values = SplitValues(joined);
        if (values.size() == qsizetype(m_aRecords.size())) {
            data.m_aSortValue = std::move(values);
            return 0;
        }
    }
    // A value would move to another record: convert value by value instead.
    ZWT_LOG(2, QStringLiteral("CE63_SortRecord::SetSortData() 列「%1」は値ごとに変換します").arg(data.m_strName));
    data.m_aSortValue.clear();
    for (const CM010101_OrgDBRecord record : m_aRecords) {
        QString value = record.GetValue(index);
        if (const int result = ApplyTables(data.m_aConvTable, value); result != 0)
            return result;
        data.AddSortValue(CleanValue(value));
    }
    return 0;
}

void CE63_SortRecord::AddPlainValues()
{
    for (CE63_SortFieldData* data : m_aSortFieldData) {
        if (!data->m_aConvTable.empty() || !data->m_aSortValue.isEmpty())
            continue;
        const int index = GetFieldIndex(data->m_strName);
        data->m_aSortValue.reserve(qsizetype(m_aRecords.size()));
        for (const CM010101_OrgDBRecord record : m_aRecords)
            data->AddSortValue(index < 0 ? QString() : CleanValue(record.GetFieldView(index)));
    }
}

// A key's values as ranks among its distinct values (reversed when descending); false when the
// values may not order by rank as their key texts would.
bool CE63_SortRecord::RankKey(const CE63_SortFieldData& data, Ranks& field, size_t& distinctCount) const
{
    const size_t recordCount = m_aRecords.size();
    field.assign(recordCount, 0);
    // A key's values: what its tables gave, or the column itself.
    const QStringList* values = nullptr;
    int column = -1;
    if (!data.m_aConvTable.empty()) {
        if (size_t(data.GetSortValueCount()) != recordCount)
            return false;
        values = &data.m_aSortValue;
    } else {
        column = GetFieldIndex(data.m_strName);
    }
    auto valueAt = [&](size_t i) {
        const QStringView v = values ? QStringView((*values)[qsizetype(i)])
                                     : (column >= 0 ? m_aRecords[i].GetFieldView(column) : QStringView());
        return std::u16string_view(reinterpret_cast<const char16_t*>(v.utf16()), size_t(v.size()));
    };
    // Distinct values by an open-addressing table of their ids, each id standing for the first
    // record that holds the value: four bytes a slot and a value, where a node per value would
    // hold ten times that for a key of mostly distinct values.
    Ranks firstOf;
    Ranks cells(1024, 0); // id + 1, 0 when free; at most three quarters full
    auto slotOf = [&](std::u16string_view units) {
        const size_t mask = cells.size() - 1;
        size_t at = std::hash<std::u16string_view>{}(units) & mask;
        while (cells[at] != 0 && valueAt(firstOf[cells[at] - 1]) != units)
            at = (at + 1) & mask;
        return at;
    };
    for (size_t i = 0; i < recordCount; ++i) {
        const std::u16string_view units = valueAt(i);
        size_t at = slotOf(units);
        if (cells[at] == 0) {
            // The key text ends each value with U+0001 (ascending) or U+FFFF (descending, over
            // the complemented value) and drops lone carriage returns: a value holding U+0000,
            // U+0001 or a carriage return may order differently there.
            for (char16_t c : units)
                if (c <= 0x0001 || c == kCR)
                    return false;
            firstOf.push_back(uint32_t(i));
            if (firstOf.size() * 4 > cells.size() * 3) {
                cells.assign(cells.size() * 2, 0);
                for (size_t d = 0; d + 1 < firstOf.size(); ++d)
                    cells[slotOf(valueAt(firstOf[d]))] = uint32_t(d + 1);
                at = slotOf(units);
            }
            cells[at] = uint32_t(firstOf.size());
        }
        field[i] = cells[at] - 1;
    }
    Ranks().swap(cells);
    const size_t distinct = firstOf.size();
    Ranks byValue(distinct);
    size_t ranks = 0;
    {
        // The distinct values order as their composed texts, which the key texts hold; canonically
        // equal values (が, and か with U+3099) share a rank. Only values not composed already are
        // copied.
        std::vector<std::u16string_view, CPageAllocator<std::u16string_view>> views(distinct);
        std::vector<QString> composed;
        QString buffer;
        for (size_t d = 0; d < distinct; ++d) {
            byValue[d] = uint32_t(d);
            const std::u16string_view units = valueAt(firstOf[d]);
            const QStringView value(units.data(), qsizetype(units.size()));
            const QStringView text = CGraphemes::Composed(value, buffer);
            if (text.utf16() != value.utf16()) {
                composed.push_back(std::move(buffer)); // the view stays on the moved text's data
                buffer = QString();
            }
            views[d] = std::u16string_view(text.utf16(), size_t(text.size()));
        }
        std::sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) { return views[a] < views[b]; });
        // firstOf becomes each id's rank.
        for (size_t r = 0; r < distinct; ++r) {
            if (r > 0 && views[byValue[r]] != views[byValue[r - 1]])
                ++ranks;
            firstOf[byValue[r]] = uint32_t(ranks);
        }
        if (distinct > 0)
            ++ranks;
    }
    for (uint32_t& id : field)
        id = data.IsDescending() ? uint32_t(ranks - 1 - firstOf[id]) : firstOf[id];
    distinctCount = ranks;
    return true;
}

// Sorts parts of the keys on every usable processor, then merges them pairwise. The keys are
// distinct (each ends with its list position), so the order is the one a single sort gives.
void CE63_SortRecord::SortInParts(PackedKeys& keys)
{
    const size_t n = keys.size();
    const size_t parts = std::min<size_t>(size_t(UsableProcessors()), n / 16384);
    if (parts <= 1) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    std::vector<size_t> bounds(parts + 1);
    for (size_t p = 0; p <= parts; ++p)
        bounds[p] = n * p / parts;
    ParallelFor(parts, 1, [&](size_t first, size_t last) {
        for (size_t p = first; p < last; ++p)
            std::sort(keys.begin() + std::ptrdiff_t(bounds[p]), keys.begin() + std::ptrdiff_t(bounds[p + 1]));
    });
    for (size_t width = 1; width < parts; width *= 2) {
        const size_t merges = (parts + 2 * width - 1) / (2 * width);
        ParallelFor(merges, 1, [&](size_t first, size_t last) {
            for (size_t m = first; m < last; ++m) {
                const size_t lo = m * 2 * width, mid = std::min(lo + width, parts), hi = std::min(lo + 2 * width, parts);
                if (mid < hi)
                    std::inplace_merge(keys.begin() + std::ptrdiff_t(bounds[lo]), keys.begin() + std::ptrdiff_t(bounds[mid]),
                                       keys.begin() + std::ptrdiff_t(bounds[hi]));
            }
        });
    }
}

bool CE63_SortRecord::SortByValues()
{
    const size_t recordCount = m_aRecords.size();
    // Each key's values become ranks among the key's distinct values, so that a record's whole
    // key packs into one 128-bit integer: the ranks, then input-file and record number, then the
    // position in the list for records that are equal in everything.
    using Packed = unsigned __int128;
    PackedKeys packed;
    int bitsUsed = 0;
    auto shiftIn = [&](const Ranks& field, int bits) {
        for (size_t i = 0; i < recordCount; ++i)
            packed[i] = packed[i] << bits | field[i];
        bitsUsed += bits;
    };
    auto bitsFor = [](uint64_t largest) {
        int bits = 1;
        while (bits < 64 && (largest >> bits) != 0)
            ++bits;
        return bits;
    };
    // The keys rank their values one after the other, and the packed keys are made after them:
    // the ranking's tables of distinct values are the largest memory of the sort.
    const size_t keyCount = m_aSortFieldData.size();
    std::vector<Ranks> keyRanks(keyCount);
    std::vector<size_t> keyDistinct(keyCount, 0);
    std::vector<char> keyUsable(keyCount, 1);
    for (size_t k = 0; k < keyCount; ++k)
        keyUsable[k] = RankKey(*m_aSortFieldData[k], keyRanks[k], keyDistinct[k]) ? 1 : 0;
    packed.assign(recordCount, 0);
    for (size_t k = 0; k < keyCount; ++k) {
        if (!keyUsable[k])
            return false;
        const int bits = bitsFor(keyDistinct[k] == 0 ? 0 : keyDistinct[k] - 1);
        if (bitsUsed + bits > 128 - 10 - 27 - 32)
            return false;
        shiftIn(keyRanks[k], bits);
        Ranks().swap(keyRanks[k]);
    }
    Ranks field(recordCount);
    // The numbers are written in 3 and 8 digits: beyond those widths, or negative, they order as text.
    Ranks recNo(recordCount);
    for (size_t i = 0; i < recordCount; ++i) {
        int fileNo = 0;
        int number = 0;
        TieBreak(int(i), fileNo, number);
        if (fileNo < 0 || fileNo > 999 || number < 0 || number > 99999999)
            return false;
        field[i] = uint32_t(fileNo);
        recNo[i] = uint32_t(number);
    }
    shiftIn(field, 10);
    shiftIn(recNo, 27);
    for (size_t i = 0; i < recordCount; ++i)
        field[i] = uint32_t(i);
    shiftIn(field, 32);
    SortInParts(packed);
    m_aSortRecords.reserve(recordCount);
    for (const Packed key : packed)
        m_aSortRecords.push_back(m_aRecords[size_t(uint32_t(key))]);
    return true;
}

void CE63_SortRecord::TieBreak(int i, int& fileNo, int& recNo) const
{
    int endRecNo = 0;
    if (m_pSelectRecord != nullptr && m_pSelectRecord->GetNumbers(i, fileNo, recNo, endRecNo)) {
        // A record without numbers counts as number 0, as its empty text did.
        fileNo = fileNo == CE62_SelectRecord::kNoNumber ? 0 : fileNo;
        recNo = recNo == CE62_SelectRecord::kNoNumber ? 0 : recNo;
        return;
    }
    const CM010101_OrgDBRecord record = m_aRecords[size_t(i)];
    fileNo = record.GetOwner() != nullptr ? record.GetOwner()->m_nNum : 0;
    recNo = record.GetDBRecNum();
}

void CE63_SortRecord::MakeSortKey()
{
    CZWTApp* app = CZWTApp::Instance();
    const int recordCount = int(m_aRecords.size());
    m_aKeyTable.clear();
    m_aKeyTable.reserve(size_t(recordCount));
    std::u16string key; // reused for every record
    QString composed;   // likewise
    for (int i = 0; i < recordCount; ++i) {
        key.clear();
        for (const CE63_SortFieldData* data : m_aSortFieldData) {
            // Values beyond what the key's tables gave are empty. A key holds the value composed
            // (NFC), so that canonically equal values sort as one; the value itself stays as it is.
            const QStringView value = CGraphemes::Composed(
                i < data->GetSortValueCount() ? QStringView(data->m_aSortValue[i]) : QStringView(), composed);
            if (data->IsDescending()) {
                for (QChar c : value)
                    key.push_back(char16_t(0xFFFF - c.unicode()));
                key.push_back(kDescendingEnd);
            } else {
                key.append(reinterpret_cast<const char16_t*>(value.data()), size_t(value.size()));
                key.push_back(kAscendingEnd);
            }
        }
        int fileNo = 0;
        int recNo = 0;
        TieBreak(i, fileNo, recNo);
        AppendPadded(key, fileNo, 3);
        AppendPadded(key, recNo, 8);
        m_aKeyTable.push_back({QString(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size())), QString::number(i)});
        if (app != nullptr && app->StepSubProgress()) {
            m_bCancelled = true;
            return;
        }
    }
}

void CE63_SortRecord::QuickSort(int first, int last)
{
    if (first < 0 || last >= int(m_aKeyTable.size()) || first >= last)
        return;
    // The key texts of different records always differ, so any correct sort gives the one
    // ascending order; this one stays O(n log n) whatever the input.
    std::vector<std::pair<std::u16string_view, int>> keys;
    keys.reserve(size_t(last - first + 1));
    for (int i = first; i <= last; ++i)
        keys.emplace_back(UnitsOf(m_aKeyTable[size_t(i)].key), i);
    // Equal key texts (a record listed twice) keep their order in the list.
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second < b.second); });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const auto& key : keys)
        order.push_back(key.second);
    Permute(m_aKeyTable, first, order);
    for (CE63_SortFieldData* data : m_aSortFieldData)
        if (last < data->GetSortValueCount())
            Permute(data->m_aSortValue, first, order);
}
