#include "model/M010101_FieldStore.h"

#include <functional>

void CM010101_FieldStore::Reset(const QString& sharedText)
{
    m_text = sharedText;
    m_own.clear();
    m_aBase.clear();
    m_aFirst.clear();
    m_nUniform = kNoRows;
    m_bNarrow = true;
    m_aRefs16.clear();
    m_aRefs32.clear();
}

// Where the values lie in the shared text: their ends and the gaps before them; false when they
// do not lie there one after the other with gaps of 0 to 3 characters.
bool CM010101_FieldStore::PlaceShared(const QStringView* values, int count, std::vector<std::uint32_t>& ends,
                                      std::vector<std::uint8_t>& gaps, std::uint32_t& base) const
{
    if (m_text.size() > kMaxAddress)
        return false;
    const QChar* begin = m_text.constData();
    const QChar* end = begin + m_text.size();
    const std::less<const QChar*> lt;
    ends.clear();
    gaps.clear();
    qsizetype prevEnd = -1;
    for (int i = 0; i < count; ++i) {
        const QStringView v = values[i];
        qsizetype start;
        if (v.data() != nullptr && !lt(v.data(), begin) && !lt(end, v.data() + v.size())) {
            start = v.data() - begin;
        } else if (v.isEmpty()) {
            start = prevEnd < 0 ? 0 : prevEnd; // an empty value without a place may sit anywhere
        } else {
            return false;
        }
        const qsizetype gap = prevEnd < 0 ? 0 : start - prevEnd;
        if (gap < 0 || gap > 3)
            return false;
        if (i == 0)
            base = std::uint32_t(start);
        prevEnd = start + v.size();
        ends.push_back(std::uint32_t(prevEnd));
        gaps.push_back(std::uint8_t(gap));
    }
    if (count == 0)
        base = 0;
    return true;
}

bool CM010101_FieldStore::AddRow(const QStringView* values, int count)
{
    if (ValueCount() + std::size_t(count) > 0xFFFFFFFFu || m_aBase.size() >= 0xFFFFFFFFu)
        return false;
    thread_local std::vector<std::uint32_t> ends;
    thread_local std::vector<std::uint8_t> gaps;
    std::uint32_t base = 0;
    if (PlaceShared(values, count, ends, gaps, base)) {
        if (!PushRow(base, count))
            return false;
        for (int i = 0; i < count; ++i)
            PushRef(base, ends[std::size_t(i)], gaps[std::size_t(i)]);
        return true;
    }
    qsizetype length = 0;
    for (int i = 0; i < count; ++i)
        length += values[i].size();
    if (m_text.size() + m_own.size() + length + 1 > kMaxAddress)
        return false;
    if (!BeginRow())
        return false;
    for (int i = 0; i < count; ++i)
        AppendValue(values[i]);
    return true;
}

bool CM010101_FieldStore::BeginRow()
{
    if (m_text.size() + m_own.size() + 1 > kMaxAddress || m_aBase.size() >= 0xFFFFFFFFu)
        return false;
    if (m_own.isEmpty())
        m_own.append(QChar(0));
    return PushRow(OwnEnd(), 0);
}

bool CM010101_FieldStore::AppendValue(QStringView value)
{
    if (m_aBase.empty() || m_text.size() + m_own.size() + value.size() > kMaxAddress ||
        ValueCount() >= 0xFFFFFFFFu)
        return false;
    // The last row grows: with other rows before it, the rows no longer all hold as many values.
    if (m_nUniform >= 0) {
        if (m_aBase.size() > 1)
            KeepFirsts();
        else
            ++m_nUniform;
    }
    m_own.append(value);
    PushRef(m_aBase.back(), OwnEnd(), 0);
    return true;
}

bool CM010101_FieldStore::PushRow(std::uint32_t base, int count)
{
    if (m_nUniform == kNoRows)
        m_nUniform = count;
    else if (m_nUniform >= 0 && m_nUniform != count)
        KeepFirsts();
    if (m_nUniform == kMixed)
        m_aFirst.push_back(std::uint32_t(ValueCount()));
    m_aBase.push_back(base);
    return true;
}

void CM010101_FieldStore::PushRef(std::uint32_t base, std::uint32_t end, std::uint32_t gap)
{
    if (m_bNarrow && end - base > kNarrowMask)
        MakeWide();
    if (m_bNarrow)
        m_aRefs16.push_back(std::uint16_t((end - base) | (gap << kNarrowGapShift)));
    else
        m_aRefs32.push_back(end | (gap << kGapShift));
}

// One row spans too many characters for two-byte distances: every value takes its whole address.
void CM010101_FieldStore::MakeWide()
{
    std::vector<std::uint32_t> wide;
    wide.reserve(m_aRefs16.capacity());
    const std::size_t rows = m_aBase.size();
    std::size_t at = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        // The last row may still be growing: it owns every value after its first.
        const std::size_t end = r + 1 < rows ? First(std::uint32_t(r + 1)) : m_aRefs16.size();
        for (; at < end; ++at) {
            const std::uint16_t ref = m_aRefs16[at];
            wide.push_back((m_aBase[r] + (ref & kNarrowMask)) | (std::uint32_t(ref >> kNarrowGapShift) << kGapShift));
        }
    }
    m_aRefs32 = std::move(wide);
    std::vector<std::uint16_t>().swap(m_aRefs16);
    m_bNarrow = false;
}

void CM010101_FieldStore::KeepFirsts()
{
    if (m_nUniform < 0)
        return;
    const std::size_t rows = m_aBase.size();
    m_aFirst.resize(rows);
    for (std::size_t r = 0; r < rows; ++r)
        m_aFirst[r] = std::uint32_t(r * std::size_t(m_nUniform));
    m_nUniform = kMixed;
}

void CM010101_FieldStore::Reserve(std::size_t rows, std::size_t values)
{
    m_aBase.reserve(rows);
    if (m_bNarrow)
        m_aRefs16.reserve(values);
    else
        m_aRefs32.reserve(values);
}

void CM010101_FieldStore::Squeeze()
{
    // A shrink copies the whole array: only worth it when much of it is unused.
    auto shrink = [](auto& list) {
        if (list.capacity() - list.size() > list.size() / 4)
            list.shrink_to_fit();
    };
    shrink(m_aBase);
    shrink(m_aFirst);
    shrink(m_aRefs16);
    shrink(m_aRefs32);
    m_own.squeeze();
}
