/*
 * Tests how a pasted recovery code becomes envelope text again: trim blanks, check prefix and
 * length, decode Base64, inflate, check UTF-8. The stages give different reasons, and the tests
 * build input that passes the earlier stages so that the intended one answers. Sizes are bounded
 * three times: the code at 98,304 characters, the decoded bytes at 65,536 and the inflated bytes
 * at 65,536. What the text says is not examined; a run of one letter is accepted too.
 */
#include "data/endpoints/endpoint_recovery_code.h"
#include "shared/exceptions/error_categories.h"
#include "support/manifest_signing.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <zlib.h>

namespace {

using orlix::decodeEndpointRecoveryCode;
using orlix::test::recoveryCodeFor;
using orlix::test::recoveryCodeForBytes;
using orlix::test::zlibCompress;

const QString kEnvelope = QStringLiteral(R"({"key_id":"main","payload":"e30=","signature":"c2ln"})");

// Gives the refusal text, or the word accepted, so a table can compare one string for either
// outcome. Other exception types pass through and fail the test.
QString reasonFor(const QString &code)
{
    try {
        decodeEndpointRecoveryCode(code);
    } catch (const orlix::FormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("accepted");
}

// A raw deflate stream (no zlib header), as some tools write by mistake.
QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    // Negative window bits make zlib leave out its header and checksum; 15 gives the usual 32 KiB
    // window.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after the setup, since it depends on the stream's settings; with a
    // buffer that large, a single Z_FINISH call completes the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST(EndpointRecoveryCode, GivesBackTheEnvelopeText)
{
    EXPECT_EQ(decodeEndpointRecoveryCode(recoveryCodeFor(kEnvelope)), kEnvelope);
    // Blanks around the code, as a paste brings them, do not matter.
    EXPECT_EQ(decodeEndpointRecoveryCode(QStringLiteral("  \n") + recoveryCodeFor(kEnvelope) + QStringLiteral(" \t")),
              kEnvelope);
    const QString unicode = QStringLiteral("{\"note\":\"приём ✓\"}");
    EXPECT_EQ(decodeEndpointRecoveryCode(recoveryCodeFor(unicode)), unicode);
}

TEST(EndpointRecoveryCode, AcceptsTheStandardAlphabetAndPadding)
{
    // A stream whose Base64 holds both characters that differ between the
    // alphabets and needs padding: text of high entropy compresses badly, so
    // its stream is close to random.
    QRandomGenerator random(7);
    QByteArray compressed;
    // The length grows until a stream fits: padding appears only when the byte count is not a
    // multiple of 3. The fixed seed makes each run try the same sequence.
    for (int length = 200; length < 400; ++length) {
        QByteArray noise(length, '\0');
        for (char &c : noise)
            c = static_cast<char>(random.bounded(256));
        // Base64 text is compressed because the inflated bytes must be valid UTF-8; raw noise
        // would be refused at that step.
        compressed = zlibCompress(noise.toBase64());
        const QByteArray standard = compressed.toBase64();
        if (standard.contains('+') && standard.contains('/') && standard.endsWith('='))
            break;
    }
    const QString standard = QStringLiteral("ORLIX1:") + QString::fromLatin1(compressed.toBase64());
    // The loop may run out without a match, and the test would then prove nothing.
    ASSERT_TRUE(standard.contains(u'+') && standard.contains(u'/') && standard.endsWith(u'='));
    const QString urlSafePadded =
        QStringLiteral("ORLIX1:") + QString::fromLatin1(compressed.toBase64(QByteArray::Base64UrlEncoding));
    // The reference is the same stream in the helper's form, so the spellings are compared with
    // each other.
    const QString expected = decodeEndpointRecoveryCode(recoveryCodeForBytes(compressed));
    EXPECT_EQ(decodeEndpointRecoveryCode(standard), expected);
    EXPECT_EQ(decodeEndpointRecoveryCode(urlSafePadded), expected);
}

TEST(EndpointRecoveryCode, RefusesEachKindOfDamageWithItsReason)
{
    const QString valid = recoveryCodeFor(kEnvelope);
    const QByteArray compressed = zlibCompress(kEnvelope.toUtf8());
    QString impossible = valid;
    // The prefix has 7 characters, so the Base64 part is size - 7. A remainder of 1 cannot occur
    // in Base64: one leftover character carries 6 bits, less than a byte. At most three letters
    // are added.
    while ((impossible.size() - 7) % 4 != 1)
        impossible += u'A';
    struct Case {
        const char *name;
        QString code;
        const char *reason;
    };
    // Cutting 6 bytes removes the 4-byte checksum and 2 bytes of the data before it. Nothing after
    // the prefix is fine as Base64 but is no zlib stream, hence the compression reason. 0xC3 opens
    // a two-byte UTF-8 sequence that the quote does not complete.
    const Case cases[] = {
        {"no prefix", valid.mid(7), "Invalid endpoint recovery code"},
        {"other version", QStringLiteral("ORLIX2:") + valid.mid(7), "Invalid endpoint recovery code"},
        {"prefix in lower case", QStringLiteral("orlix1:") + valid.mid(7), "Invalid endpoint recovery code"},
        {"empty", QString(), "Invalid endpoint recovery code"},
        {"stray character", valid.left(20) + QStringLiteral("*") + valid.mid(20),
         "Invalid endpoint recovery code encoding"},
        {"inner blank", valid.left(20) + QStringLiteral(" ") + valid.mid(20),
         "Invalid endpoint recovery code encoding"},
        {"padding in the middle", valid.left(20) + QStringLiteral("=") + valid.mid(20),
         "Invalid endpoint recovery code encoding"},
        {"impossible length", impossible, "Invalid endpoint recovery code encoding"},
        {"nothing after the prefix", QStringLiteral("ORLIX1:"), "Invalid endpoint recovery code compression"},
        {"not compressed", recoveryCodeForBytes(kEnvelope.toUtf8()), "Invalid endpoint recovery code compression"},
        {"truncated stream", recoveryCodeForBytes(compressed.left(compressed.size() - 6)),
         "Invalid endpoint recovery code compression"},
        {"raw deflate", recoveryCodeForBytes(rawDeflate(kEnvelope.toUtf8())),
         "Invalid endpoint recovery code compression"},
        {"bytes after the stream", recoveryCodeForBytes(compressed + "x"),
         "Invalid endpoint recovery code compression"},
        {"not UTF-8", recoveryCodeForBytes(zlibCompress("{\"a\":\"\xc3\"}")), "Invalid endpoint recovery code text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reasonFor(c.code), QString::fromLatin1(c.reason)) << c.name;
}

TEST(EndpointRecoveryCode, LengthIsCheckedBeforeDecoding)
{
    const QString prefix = QStringLiteral("ORLIX1:");
    // 98,304 characters pass the length check and meet the next rule: a Base64
    // part of that length cannot be whole.
    const QString atLimit = prefix + QString(98'304 - 7, u'A');
    ASSERT_EQ(atLimit.size(), 98'304);
    // 98,304 - 7 = 98,297 characters, which leaves 1 when divided by 4.
    EXPECT_EQ(reasonFor(atLimit), QStringLiteral("Invalid endpoint recovery code encoding"));
    // One character more is refused before anything is decoded, however
    // broken the rest.
    EXPECT_EQ(reasonFor(prefix + QString(98'305 - 7, u'*')), QStringLiteral("Invalid endpoint recovery code"));
    // Blanks around it are not counted.
    EXPECT_EQ(reasonFor(QStringLiteral("   ") + atLimit + QStringLiteral("   ")),
              QStringLiteral("Invalid endpoint recovery code encoding"));
}

TEST(EndpointRecoveryCode, DecodedAndInflatedSizesAreBounded)
{
    // 7 + 98,296 = 98,303 characters, just within the length limit, so the bound on decoded bytes
    // has to answer.
    const QString prefix = QStringLiteral("ORLIX1:");
    // 98,296 Base64 characters: 73,722 bytes, more than 65,536.
    EXPECT_EQ(reasonFor(prefix + QString(98'296, u'A')), QStringLiteral("Recovery code exceeds size limit"));

    // 65,536 decoded bytes are allowed in; what they hold is another matter.
    const QByteArray exactly(65'536, '\x01');
    // A first byte of 0x01 does not name the deflate method, so inflating fails at the header; the
    // size rule has let the bytes through.
    EXPECT_EQ(reasonFor(recoveryCodeForBytes(exactly)), QStringLiteral("Invalid endpoint recovery code compression"));
    EXPECT_EQ(reasonFor(recoveryCodeForBytes(exactly + '\x01')), QStringLiteral("Recovery code exceeds size limit"));

    // A small code that inflates past 64 KiB is stopped while inflating.
    const QByteArray bomb = zlibCompress(QByteArray(10 * 1024 * 1024, ' '));
    // Under 20,000 bytes neither input limit can be the cause, so the refusal below comes from the
    // bound on output.
    ASSERT_LT(bomb.size(), 20'000);
    EXPECT_EQ(reasonFor(recoveryCodeForBytes(bomb)), QStringLiteral("Endpoint manifest exceeds size limit"));

    // Exactly 65,536 inflated bytes are accepted; one more is not.
    EXPECT_EQ(decodeEndpointRecoveryCode(recoveryCodeForBytes(zlibCompress(QByteArray(65'536, 'a')))).size(), 65'536);
    EXPECT_EQ(reasonFor(recoveryCodeForBytes(zlibCompress(QByteArray(65'537, 'a')))),
              QStringLiteral("Endpoint manifest exceeds size limit"));
}

} // namespace
