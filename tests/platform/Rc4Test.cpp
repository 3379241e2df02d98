/*
 * Checks the cipher against known key, plaintext and ciphertext triples, encrypting in place,
 * first whole and then in two pieces.
 */
#include "platform/Rc4.h"

#include <gtest/gtest.h>

TEST(Rc4, MatchesPublishedVectorsAndContinuesTheStreamAcrossCalls)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipherHex;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        QByteArray data(c.plain);
        CRc4(c.key).Apply(data);
        EXPECT_EQ(data.toHex(), QByteArray(c.cipherHex)) << c.key;

        // One object takes both pieces: restarting the keystream at byte 3 would garble the tail,
        // "ia" of "pedia".
        QByteArray split(c.plain);
        CRc4 rc4(c.key);
        rc4.Apply(split.data(), 3);
        rc4.Apply(split.data() + 3, split.size() - 3);
        EXPECT_EQ(split, data) << c.key;
    }
}
