/*
 * Shuffles a 256-byte table by the key, then draws one key byte from it per data byte, so
 * decrypting needs a fresh object with the same key.
 */
#include "platform/Rc4.h"

#include <utility>

CRc4::CRc4(QByteArrayView key)
{
    for (int n = 0; n < 256; ++n)
        m_s[n] = static_cast<std::uint8_t>(n);
    if (key.isEmpty())
        return;
    std::uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = static_cast<std::uint8_t>(j + m_s[n] + static_cast<std::uint8_t>(key[n % key.size()]));
        std::swap(m_s[n], m_s[j]);
    }
}

void CRc4::Apply(char* data, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        // The 8-bit casts wrap at 256 (255 + 1 gives 0), keeping indices inside m_s.
        m_i = static_cast<std::uint8_t>(m_i + 1);
        m_j = static_cast<std::uint8_t>(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        const std::uint8_t k = m_s[static_cast<std::uint8_t>(m_s[m_i] + m_s[m_j])];
        data[n] = static_cast<char>(static_cast<std::uint8_t>(data[n]) ^ k);
    }
}
