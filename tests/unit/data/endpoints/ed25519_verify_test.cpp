/*
 * Checks a verifier with three outcomes: true for a signature that matches, false for one that
 * does not, and no value when the key or signature has the wrong length. Published vectors show
 * agreement with the standard, and freshly generated keys show agreement with the signing helper.
 * Comparing a result with false therefore demands a real answer, since an empty optional equals
 * neither true nor false.
 */
#include "shared/crypto/ed25519.h"
#include "support/manifest_signing.h"

#include <gtest/gtest.h>

namespace {

using orlix::crypto::ed25519Verify;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// RFC 8032, section 7.1, tests 1 and 2.
struct Vector {
    const char *publicKey;
    const char *message;
    const char *signature;
};
const Vector kRfcVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
     "24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302a"
     "eeb00d291612bb0c00"},
};

TEST(Ed25519Verify, AcceptsTheRfcVectorsAndRefusesAnyChange)
{
    for (const Vector &vector : kRfcVectors) {
        const QByteArray key = hex(vector.publicKey);
        const QByteArray message = hex(vector.message);
        const QByteArray signature = hex(vector.signature);
        EXPECT_EQ(ed25519Verify(key, message, signature), true) << vector.publicKey;

        QByteArray flipped = signature;
        // Flips one bit in byte 10, within the first 32 of the 64 signature bytes; the length
        // stays right, so the answer must be false rather than empty.
        flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
        EXPECT_EQ(ed25519Verify(key, message, flipped), false);
        EXPECT_EQ(ed25519Verify(key, message + "x", signature), false);
    }
}

TEST(Ed25519Verify, VerifiesWhatATestKeySigned)
{
    const auto key = orlix::test::Ed25519TestKey::generate();
    const auto other = orlix::test::Ed25519TestKey::generate();
    const QByteArray message = "{\"version\":1}";
    EXPECT_EQ(ed25519Verify(key.publicKey(), message, key.sign(message)), true);
    EXPECT_EQ(ed25519Verify(other.publicKey(), message, key.sign(message)), false);
}

TEST(Ed25519Verify, WrongLengthsAreErrorsNotAnswers)
{
    const QByteArray key = hex(kRfcVectors[0].publicKey);
    const QByteArray signature = hex(kRfcVectors[0].signature);
    EXPECT_FALSE(ed25519Verify(key.left(31), {}, signature).has_value());
    // A 33rd byte, even a zero one, must be refused and not cut off.
    EXPECT_FALSE(ed25519Verify(key + '\0', {}, signature).has_value());
    EXPECT_FALSE(ed25519Verify(key, {}, signature.left(63)).has_value());
    EXPECT_FALSE(ed25519Verify({}, {}, {}).has_value());
}

} // namespace
