#pragma once
// The rows of one input file, or of one sample row: their values in one place, with no object per
// row or per value.
//
// Values are addressed in one space: first the shared text (normally the whole decoded input
// file, kept as read), then the store's own buffer. A row's values are consecutive there: the row
// keeps the address where its first value starts, and each value the distance from there to its
// end plus the gap (0 to 3 characters: delimiter and quotes) between the previous value's end and
// its start. Distances take two bytes while every row spans fewer than 16,384 characters, and four
// (whole addresses) once one row does not. A row whose values do not lie in the shared text in
// that way (undone quote pairs, replaced line breaks, wide gaps) is copied whole into the own
// buffer. While every row holds the same number of values, no index of where each row's values
// begin is kept.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class CM010101_Order;

class CM010101_FieldStore {
public:
    // kind: 1 rows of an input file, 2 a sample row (the record kinds of CM010101_DBRecord);
    // order: the input file (null for a sample); firstNumber: the record number of row 0.
    CM010101_FieldStore(int kind, const CM010101_Order* order, int firstNumber)
        : m_nKind(kind), m_pOrder(order), m_nFirstNumber(firstNumber)
    {
    }
    CM010101_FieldStore(const CM010101_FieldStore&) = delete;
    CM010101_FieldStore& operator=(const CM010101_FieldStore&) = delete;

    // Largest address: text and own buffer together hold fewer characters.
    static constexpr qsizetype kMaxAddress = 0x3FFFFFFF;

    // Drops every row and the texts, and takes `sharedText` as the text rows may lie in.
    void Reset(const QString& sharedText = QString());
    // Adds a row of `count` values; false (nothing added) when the store is full.
    bool AddRow(const QStringView* values, int count);
    // Adds an empty row in the own buffer, to which AppendValue adds values one by one.
    bool BeginRow();
    // Appends a value to the row added last by BeginRow.
    bool AppendValue(QStringView value);

    std::uint32_t RowCount() const { return std::uint32_t(m_aBase.size()); }
    int FieldCount(std::uint32_t row) const
    {
        if (m_nUniform >= 0)
            return m_nUniform;
        // Rows of different lengths: the next row's first value ends this one.
        const std::size_t next = row + 1 < m_aBase.size() ? m_aFirst[row + 1] : ValueCount();
        return int(next - m_aFirst[row]);
    }
    // Value `index` of `row`; both must exist.
    QStringView View(std::uint32_t row, int index) const
    {
        const std::size_t at = First(row) + std::size_t(index);
        const std::uint32_t base = m_aBase[row];
        std::uint32_t start;
        std::uint32_t end;
        if (m_bNarrow) {
            const std::uint16_t ref = m_aRefs16[at];
            end = base + (ref & kNarrowMask);
            start = (index == 0 ? base : base + (m_aRefs16[at - 1] & kNarrowMask)) + (ref >> kNarrowGapShift);
        } else {
            const std::uint32_t ref = m_aRefs32[at];
            end = ref & kAddressMask;
            start = (index == 0 ? base : (m_aRefs32[at - 1] & kAddressMask)) + (ref >> kGapShift);
        }
        return Slice(start, end);
    }
    // Asks the processor to fetch where a row's values lie, ahead of reading them.
    void Prefetch(std::uint32_t row) const
    {
        if (row >= m_aBase.size())
            return;
        const std::size_t first = First(row);
        if (m_bNarrow)
            __builtin_prefetch(m_aRefs16.data() + first);
        else
            __builtin_prefetch(m_aRefs32.data() + first);
        // A row's values mostly fit in the first few cache lines from its start.
        const std::uint32_t base = m_aBase[row];
        const QChar* at = qsizetype(base) < m_text.size() ? m_text.constData() + base : nullptr;
        for (int i = 0; at != nullptr && i < 4 && qsizetype(base) + 32 * i < m_text.size(); ++i)
            __builtin_prefetch(at + 32 * i);
    }
    void Reserve(std::size_t rows, std::size_t values);
    // Gives back spare capacity once every row is in.
    void Squeeze();

    int Kind() const { return m_nKind; }
    const CM010101_Order* Order() const { return m_pOrder; }
    int FirstNumber() const { return m_nFirstNumber; }
    void SetFirstNumber(int number) { m_nFirstNumber = number; }

private:
    static constexpr std::uint32_t kAddressMask = 0x3FFFFFFF;
    static constexpr int kGapShift = 30;
    static constexpr std::uint32_t kNarrowMask = 0x3FFF;
    static constexpr int kNarrowGapShift = 14;

    std::size_t ValueCount() const { return m_bNarrow ? m_aRefs16.size() : m_aRefs32.size(); }
    std::size_t First(std::uint32_t row) const
    {
        return m_nUniform >= 0 ? std::size_t(row) * std::size_t(m_nUniform) : std::size_t(m_aFirst[row]);
    }
    // Own-buffer addresses start above the text's size (the own buffer begins with one unused
    // character), so an address at the text's very end still means the text.
    QStringView Slice(std::uint32_t start, std::uint32_t end) const
    {
        const qsizetype t = m_text.size();
        if (qsizetype(start) > t)
            return QStringView(m_own).mid(qsizetype(start) - t, qsizetype(end) - qsizetype(start));
        return QStringView(m_text).mid(qsizetype(start), qsizetype(end) - qsizetype(start));
    }
    bool PlaceShared(const QStringView* values, int count, std::vector<std::uint32_t>& ends,
                     std::vector<std::uint8_t>& gaps, std::uint32_t& base) const;
    bool PushRow(std::uint32_t base, int count);
    // Appends a value's end (an address) and gap to the last row.
    void PushRef(std::uint32_t base, std::uint32_t end, std::uint32_t gap);
    void MakeWide();
    void KeepFirsts();
    std::uint32_t OwnEnd() const { return std::uint32_t(m_text.size() + m_own.size()); }

    int m_nKind;
    const CM010101_Order* m_pOrder;
    int m_nFirstNumber;
    QString m_text;
    QString m_own;
    std::vector<std::uint32_t> m_aBase;   // per row: the address of its first value
    std::vector<std::uint32_t> m_aFirst;  // per row: the index of its first value; unused while uniform
    // The number of values of every row while all rows hold as many; kNoRows before the first
    // row, kMixed once rows differ (m_aFirst then holds where each row begins).
    static constexpr int kNoRows = -2;
    static constexpr int kMixed = -1;
    int m_nUniform = kNoRows;
    bool m_bNarrow = true;
    std::vector<std::uint16_t> m_aRefs16;  // per value: distance of its end from the row's base, gap
    std::vector<std::uint32_t> m_aRefs32;  // per value: address of its end, gap
};
