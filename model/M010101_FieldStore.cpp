#include "model/M010101_FieldStore.h"

#include <functional>

bool CM010101_FieldStore::AddSharedRecord(const QStringView* values, int count, Span& span)
{
    const QChar* begin = m_text.constData();
    const QChar* end = begin + m_text.size();
    const std::less<const QChar*> lt;
    const std::size_t mark = m_refs.size();
    qsizetype prevEnd = -1;
    for (int i = 0; i < count; ++i) {
        const QStringView v = values[i];
        qsizetype start;
        if (v.isEmpty()) {
            start = prevEnd < 0 ? 0 : prevEnd; // an empty value may sit anywhere
        } else {
            if (lt(v.data(), begin) || lt(end, v.data() + v.size())) {
                m_refs.resize(mark);
                return false;
            }
            start = v.data() - begin;
        }
        const qsizetype gap = prevEnd < 0 ? 0 : start - prevEnd;
        if (gap < 0 || gap > 3) {
            m_refs.resize(mark);
            return false;
        }
        if (i == 0)
            span.base = std::uint32_t(start);
        prevEnd = start + v.size();
        m_refs.push_back(std::uint32_t(prevEnd) | (std::uint32_t(gap) << kGapShift));
    }
    if (count == 0)
        span.base = 0;
    return true;
}

bool CM010101_FieldStore::AddRecord(const QStringView* values, int count, Span& span)
{
    if (m_refs.size() + std::size_t(count) > 0xFFFFFFFFu)
        return false;
    span.first = std::uint32_t(m_refs.size());
    // Addresses in the text all fit once the text does.
    if (m_text.size() <= kMaxAddress && AddSharedRecord(values, count, span))
        return true;
    if (!BeginOwnRecord(span))
        return false;
    for (int i = 0; i < count; ++i)
        if (!AppendValue(values[i])) {
            m_refs.resize(span.first);
            return false;
        }
    return true;
}

bool CM010101_FieldStore::BeginOwnRecord(Span& span)
{
    if (m_text.size() + m_own.size() > kMaxAddress)
        return false;
    if (m_own.isEmpty())
        m_own.append(QChar(0));
    span.first = std::uint32_t(m_refs.size());
    span.base = OwnEnd();
    return true;
}

bool CM010101_FieldStore::AppendValue(QStringView value)
{
    if (m_text.size() + m_own.size() + value.size() > kMaxAddress)
        return false;
    m_own.append(value);
    m_refs.push_back(OwnEnd());
    return true;
}

void CM010101_FieldStore::Squeeze()
{
    // A shrink copies the whole array: only worth it when much of it is unused.
    if (m_refs.capacity() - m_refs.size() > m_refs.size() / 4)
        m_refs.shrink_to_fit();
    m_own.squeeze();
}
