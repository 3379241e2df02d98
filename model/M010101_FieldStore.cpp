#include "model/M010101_FieldStore.h"

#include <functional>

bool CM010101_FieldStore::AddSlice(qsizetype offset, qsizetype length)
{
    if (offset < 0 || length < 0 || offset > m_text.size() - length || offset > kMaxSize || length > kMaxSize)
        return false;
    m_refs.push_back({std::uint32_t(offset), std::uint32_t(length)});
    return true;
}

bool CM010101_FieldStore::AddValue(QStringView value)
{
    if (m_own.size() > kMaxSize - value.size())
        return false;
    m_refs.push_back({std::uint32_t(m_own.size()), std::uint32_t(value.size()) | kOwnBit});
    m_own.append(value);
    return true;
}

bool CM010101_FieldStore::Add(QStringView value)
{
    if (value.isEmpty())
        return AddSlice(0, 0);
    const QChar* begin = m_text.constData();
    const QChar* end = begin + m_text.size();
    const std::less_equal<const QChar*> le;
    if (!m_text.isEmpty() && le(begin, value.data()) && le(value.data() + value.size(), end))
        return AddSlice(value.data() - begin, value.size());
    return AddValue(value);
}

void CM010101_FieldStore::Truncate(std::size_t count)
{
    if (count < m_refs.size())
        m_refs.resize(count);
}

void CM010101_FieldStore::Squeeze()
{
    m_refs.shrink_to_fit();
    m_own.squeeze();
}
