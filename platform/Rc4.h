#pragma once
// RC4 stream cipher: encryption and decryption are the same operation. Encrypted data files use it
// as one stream from their first byte after the marker.
#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

class CRc4 {
public:
    // The key is 1 to 256 bytes; an empty key leaves the state unkeyed (a caller's mistake, never ours).
    explicit CRc4(QByteArrayView key);

    // XORs the next bytes of the key stream into the data, continuing where the last call stopped.
    void Apply(char* data, qsizetype size);
    void Apply(QByteArray& data) { Apply(data.data(), data.size()); }

private:
    std::array<std::uint8_t, 256> m_s {};
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};
