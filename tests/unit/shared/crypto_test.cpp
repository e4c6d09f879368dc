/*
 * Checks AES-256 in counter mode against published vectors, first as the bare keystream and then
 * with PKCS#7 padding added and stripped. The bare aes256Ctr also serves as a tool for the padded
 * tests: it uncovers the padding that encryption wrote, and it builds ciphertexts whose padding is
 * wrong on purpose. Sizes that do not fit must come back as a result without a value. Random bytes
 * are checked for length and for differing between calls.
 */
#include "shared/crypto/aes_ctr.h"
#include "shared/crypto/random_bytes.h"

#include <gtest/gtest.h>

namespace orlix::crypto {
namespace {

// NIST SP 800-38A, F.5.5 CTR-AES256.Encrypt.
const QByteArray kNistKey = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
// The last byte is ff, so the second block already needs a carry: the ending fdfeff becomes
// fdff00. Code that raised the last byte alone would go wrong from byte 16 on.
const QByteArray kNistCounter = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
const QByteArray kNistPlain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a"
                                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                                  "f69f2445df4f9b17ad2b417be66c3710");
const QByteArray kNistCipher = QByteArray::fromHex("601ec313775789a5b7a7f504bbf3d228"
                                                   "f443e3ca4d62b59aca84e990cacaf5c5"
                                                   "2b0930daa23de94ce87017ba2d84988d"
                                                   "dfc9c58db67aada613c2dd08457941a6");

TEST(AesCtr, MatchesTheNistVectorsBothWays)
{
    EXPECT_EQ(aes256Ctr(kNistKey, kNistCounter, kNistPlain).value().toHex(), kNistCipher.toHex());
    // The keystream is XORed onto the data, so the same call turns the ciphertext back into the
    // text.
    EXPECT_EQ(aes256Ctr(kNistKey, kNistCounter, kNistCipher).value().toHex(), kNistPlain.toHex());
    // A stream cipher: a prefix encrypts to a prefix, odd lengths included.
    EXPECT_EQ(aes256Ctr(kNistKey, kNistCounter, kNistPlain.left(21)).value().toHex(), kNistCipher.left(21).toHex());
}

TEST(AesCtr, PaddedEncryptionIsTheKeystreamOverPkcs7PaddedText)
{
    const QByteArray cipher = aes256CtrEncrypt(kNistKey, kNistCounter, kNistPlain).value();
    ASSERT_EQ(cipher.size(), 80); // a whole block of padding after whole blocks
    EXPECT_EQ(cipher.left(64).toHex(), kNistCipher.toHex());
    // The bare cipher takes the keystream off and leaves the padding in place, so the pad bytes
    // can be looked at.
    const QByteArray padded = aes256Ctr(kNistKey, kNistCounter, cipher).value();
    EXPECT_EQ(padded.mid(64).toHex(), QByteArray(16, '\x10').toHex());
    EXPECT_EQ(aes256CtrDecrypt(kNistKey, kNistCounter, cipher).value().toHex(), kNistPlain.toHex());
}

TEST(AesCtr, RoundTripsEveryLengthAroundABlock)
{
    for (int length : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
        SCOPED_TRACE(length);
        const QByteArray plain(length, 'x');
        const QByteArray cipher = aes256CtrEncrypt(kNistKey, kNistCounter, plain).value();
        // Padding is added even to whole blocks: 15 bytes give 16, while 16 bytes give 32 and an
        // empty text gives 16.
        EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16);
        const QByteArray padded = aes256Ctr(kNistKey, kNistCounter, cipher).value();
        // Each pad byte holds the pad's length: for 17 bytes, 16 - 1 = 15 bytes of 0x0f.
        const char pad = static_cast<char>(16 - length % 16);
        EXPECT_EQ(padded.mid(length), QByteArray(16 - length % 16, pad));
        EXPECT_EQ(aes256CtrDecrypt(kNistKey, kNistCounter, cipher).value(), plain);
    }
}

TEST(AesCtr, RejectsMalformedPadding)
{
    struct Case {
        const char *name;
        QByteArray padded; // what decryption would see before the pad is stripped
    };
    // The last byte states how many pad bytes there are, from 1 to 16, and all of them must hold
    // that number. 030203 claims three bytes of 03 but has 02 in the middle, and the last case
    // differs only in the byte farthest from the end.
    const Case cases[] = {
        {"pad byte zero", QByteArray(15, 'a') + QByteArray(1, '\x00')},
        {"pad byte above the block size", QByteArray(15, 'a') + QByteArray(1, '\x11')},
        {"pad byte 0xff", QByteArray(15, 'a') + QByteArray(1, '\xff')},
        {"pad bytes disagree", QByteArray(13, 'a') + QByteArray::fromHex("030203")},
        {"pad longer than the text", QByteArray(16, 'a') + QByteArray(15, '\x20') + QByteArray(1, '\x20')},
        {"first pad byte of a full block differs", QByteArray(1, '\x0f') + QByteArray(15, '\x10')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Encrypted without adding padding, so decryption meets exactly the bytes of the case.
        const QByteArray cipher = aes256Ctr(kNistKey, kNistCounter, c.padded).value();
        const auto result = aes256CtrDecrypt(kNistKey, kNistCounter, cipher);
        // Ends the test here, before error() is read from a result that holds a value.
        ASSERT_FALSE(result.has_value());
        EXPECT_FALSE(result.error().isEmpty());
    }
    // A whole block of padding is a valid empty text.
    const QByteArray emptyText = aes256Ctr(kNistKey, kNistCounter, QByteArray(16, '\x10')).value();
    EXPECT_EQ(aes256CtrDecrypt(kNistKey, kNistCounter, emptyText).value(), QByteArray());
}

TEST(AesCtr, RejectsWrongSizes)
{
    // Padded ciphertext is at least one block long, so an empty one is refused, as are 15 and 33
    // bytes, which are no multiple of 16.
    EXPECT_FALSE(aes256CtrDecrypt(kNistKey, kNistCounter, QByteArray()).has_value());
    EXPECT_FALSE(aes256CtrDecrypt(kNistKey, kNistCounter, kNistCipher.left(15)).has_value());
    EXPECT_FALSE(aes256CtrDecrypt(kNistKey, kNistCounter, kNistCipher.left(33)).has_value());
    // The key must be exactly 32 bytes and the counter 16; shorter or longer ones are refused,
    // neither filled up nor cut.
    EXPECT_FALSE(aes256CtrEncrypt(kNistKey.left(16), kNistCounter, "x").has_value());
    EXPECT_FALSE(aes256CtrEncrypt(kNistKey + "x", kNistCounter, "x").has_value());
    EXPECT_FALSE(aes256CtrEncrypt(kNistKey, kNistCounter.left(12), "x").has_value());
    EXPECT_FALSE(aes256CtrDecrypt(QByteArray(), kNistCounter, kNistCipher).has_value());
}

TEST(RandomBytes, GivesTheAskedLengthAndFreshBytes)
{
    // Asking for nothing succeeds with an empty array, while a negative length is an error.
    EXPECT_EQ(randomBytes(0).value(), QByteArray());
    EXPECT_FALSE(randomBytes(-1).has_value());
    const QByteArray first = randomBytes(32).value();
    const QByteArray second = randomBytes(32).value();
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(second.size(), 32);
    // Two draws of 32 bytes are equal with a chance of 1 in 2^256, so this does not fail by luck.
    EXPECT_NE(first, second);
}

} // namespace
} // namespace orlix::crypto
