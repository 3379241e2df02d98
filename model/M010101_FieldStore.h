#pragma once
// The values of many records in one place: each value is a slice of one shared text (normally the
// whole converted input file, kept as read) or of the store's own buffer (values that had to be
// changed or were given one by one). A value costs eight bytes besides its characters.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class CM010101_FieldStore {
public:
    CM010101_FieldStore() = default;
    explicit CM010101_FieldStore(const QString& sharedText) : m_text(sharedText) {}

    // Largest offset or length a value may have.
    static constexpr qsizetype kMaxSize = 0x7FFFFFFF;

    // A slice of the shared text; false when it lies outside it.
    bool AddSlice(qsizetype offset, qsizetype length);
    // A copy into the store's own buffer; false when the buffer would exceed kMaxSize.
    bool AddValue(QStringView value);
    // The slice when `value` lies inside the shared text, else a copy.
    bool Add(QStringView value);

    QStringView View(std::size_t index) const
    {
        const Ref& r = m_refs[index];
        const QString& from = (r.length & kOwnBit) ? m_own : m_text;
        return QStringView(from).mid(qsizetype(r.offset), qsizetype(r.length & ~kOwnBit));
    }
    std::size_t Count() const { return m_refs.size(); }
    void Reserve(std::size_t values) { m_refs.reserve(values); }
    // Drops the values from `count` on.
    void Truncate(std::size_t count);
    void Squeeze();
    const QString& SharedText() const { return m_text; }

private:
    static constexpr std::uint32_t kOwnBit = 0x80000000u;
    struct Ref {
        std::uint32_t offset;
        std::uint32_t length; // top bit: in the own buffer
    };
    QString m_text;
    QString m_own;
    std::vector<Ref> m_refs;
};
