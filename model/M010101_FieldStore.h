#pragma once
// The values of many records in one place, at four bytes a value besides its characters.
//
// Values are addressed in one space: first the shared text (normally the whole converted input
// file, kept as read), then the store's own buffer. A record's values are consecutive there:
// the record keeps the address where its first value starts, and each value keeps the address
// where it ends plus the gap (0 to 3 characters: delimiter and quotes) between the previous
// value's end and its start. A record whose values do not lie in the shared text in that way
// (undone quote pairs, replaced line breaks, wide gaps) is copied whole into the own buffer.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class CM010101_FieldStore {
public:
    CM010101_FieldStore() = default;
    explicit CM010101_FieldStore(const QString& sharedText) : m_text(sharedText) {}

    // Largest address: text and own buffer together hold fewer characters.
    static constexpr qsizetype kMaxAddress = 0x3FFFFFFF;

    // Where a record's values start and which value is its first.
    struct Span {
        std::uint32_t base = 0;
        std::uint32_t first = 0;
    };

    // Adds the values of one record; false when the store is full.
    bool AddRecord(const QStringView* values, int count, Span& span);
    // Starts an empty record in the own buffer, to which AppendValue adds values one by one.
    bool BeginOwnRecord(Span& span);
    // Appends a value to the record begun last.
    bool AppendValue(QStringView value);

    QStringView View(const Span& span, int index) const
    {
        const std::size_t at = std::size_t(span.first) + std::size_t(index);
        const std::uint32_t end = m_refs[at] & kAddressMask;
        const std::uint32_t start =
            (index == 0 ? span.base : (m_refs[at - 1] & kAddressMask)) + (m_refs[at] >> kGapShift);
        return Slice(start, end);
    }
    // Asks the processor to fetch where a record's values lie, ahead of reading them.
    void Prefetch(const Span& span) const
    {
        if (span.first < m_refs.size())
            __builtin_prefetch(m_refs.data() + span.first);
        // A record's values mostly fit in the first few cache lines from its start.
        for (qsizetype at = span.base; at < m_text.size() && at < qsizetype(span.base) + 128; at += 32)
            __builtin_prefetch(m_text.constData() + at);
    }
    std::size_t Count() const { return m_refs.size(); }
    void Reserve(std::size_t values) { m_refs.reserve(values); }
    void Squeeze();

private:
    static constexpr std::uint32_t kAddressMask = 0x3FFFFFFF;
    static constexpr int kGapShift = 30;

    // Own-buffer addresses start above the text's size (the own buffer begins with one unused
    // character), so an address at the text's very end still means the text.
    QStringView Slice(std::uint32_t start, std::uint32_t end) const
    {
        const qsizetype t = m_text.size();
        if (qsizetype(start) > t)
            return QStringView(m_own).mid(qsizetype(start) - t, qsizetype(end) - qsizetype(start));
        return QStringView(m_text).mid(qsizetype(start), qsizetype(end) - qsizetype(start));
    }
    bool AddSharedRecord(const QStringView* values, int count, Span& span);
    std::uint32_t OwnEnd() const { return std::uint32_t(m_text.size() + m_own.size()); }

    QString m_text;
    QString m_own;
    std::vector<std::uint32_t> m_refs;
};
