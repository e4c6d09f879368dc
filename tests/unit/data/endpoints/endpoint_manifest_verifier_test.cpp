/*
 * Takes the manifest verifier through its rules by signing manifests, breaking one thing at a time
 * and comparing the exact reason. A text passes from envelope to key lookup, signature check,
 * payload parse and field rules, and ends as a filled record or a FormatError. The fixture holds
 * the keys, the clock and helpers that alter either the payload before signing or the envelope
 * after it; which side is altered decides which rule answers. Two tables at the end test the URL
 * and date parsers alone, without any signature.
 */
#include "data/endpoints/endpoint_manifest_verifier.h"
#include "shared/exceptions/error_categories.h"
#include "support/manifest_signing.h"
#include "support/manual_time.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using orlix::EndpointManifestData;
using orlix::EndpointManifestVerifier;
using orlix::Json;
using orlix::test::Ed25519TestKey;
using orlix::test::envelopeFor;
using orlix::test::isoUtc;

class EndpointManifestVerifierTest : public ::testing::Test {
protected:
    // A manifest that passes: version 2, expiring 30 days after the manual clock, with one API
    // origin and one mirror. It is built anew on each call, so its expiry follows the clock.
    Json manifest() const
    {
        return orlix::test::manifestJson(2, time.nowUtc().addDays(30), {QStringLiteral("https://api.example")},
                                         {QStringLiteral("https://mirror.example/endpoints.json")});
    }
    // Changes a copy before it is signed, so the signature stays valid and only the rule for that
    // member can refuse it.
    Json with(const char *key, Json value) const
    {
        Json changed = manifest();
        changed[key] = std::move(value);
        return changed;
    }
    Json without(const char *key) const
    {
        Json changed = manifest();
        changed.erase(key);
        return changed;
    }
    QString signedText(const Json &payload) const { return envelopeFor(payload, key); }
    // Writes an envelope out as it stands, without signing again; used for damage done after
    // signing.
    QString envelopeText(Json envelope) const { return QString::fromStdString(envelope.dump()); }
    Json envelopeJson(const Json &payload) const { return Json::parse(signedText(payload).toStdString()); }

    // Members initialise in the order they are declared, and the verifier takes the clock and both
    // public keys, so it has to stay last.
    orlix::test::ManualTime time;
    Ed25519TestKey key = Ed25519TestKey::generate();
    Ed25519TestKey reserve = Ed25519TestKey::generate();
    // The third entry has a key of 31 bytes, one short of Ed25519's 32. It does not stop the
    // verifier from being built or from using the other keys; an envelope has to name it to fail.
    EndpointManifestVerifier verifier{{{QStringLiteral("main"), key.publicKeyBase64()},
                                       {QStringLiteral("reserve"), reserve.publicKeyBase64()},
                                       {QStringLiteral("short"), QString::fromLatin1(QByteArray(31, 'k').toBase64())}},
                                      time};
};

TEST_F(EndpointManifestVerifierTest, EachBrokenRuleIsRefusedWithItsReason)
{
    // A null error marks a text that must be accepted. The text is a function, so it is built
    // within the trace of its own case.
    struct Case {
        const char *name;
        std::function<QString()> text;
        const char *error;
    };
    const QString valid = signedText(manifest());
    // The reasons also pin the order of the checks: a 63-byte signature could not verify anyway,
    // yet the answer is about its length, and a payload that is no JSON has to carry a good
    // signature to reach the payload rule. An expiry equal to the current time counts as passed.
    // Version 2.0 is refused although it equals 2, since the JSON number has to be an integer.
    // Braces around one text make a list with one entry.
    const std::vector<Case> cases = {
        {"not JSON", [] { return QStringLiteral("endpoints"); }, "Invalid endpoint manifest"},
        {"JSON but no object", [] { return QStringLiteral("[1,2]"); }, "Invalid endpoint manifest"},
        {"truncated", [&] { return valid.left(valid.size() / 2); }, "Invalid endpoint manifest"},
        {"no signature member",
         [&] {
             Json envelope = envelopeJson(manifest());
             envelope.erase("signature");
             return envelopeText(envelope);
         },
         "Invalid endpoint manifest envelope"},
        {"key id not a text",
         [&] {
             Json envelope = envelopeJson(manifest());
             envelope["key_id"] = 1;
             return envelopeText(envelope);
         },
         "Invalid endpoint manifest envelope"},
        {"payload not Base64",
         [&] {
             Json envelope = envelopeJson(manifest());
             // The asterisk is in neither Base64 alphabet, so decoding must refuse it instead of
             // skipping it, as Qt does by default.
             envelope["payload"] = "not*base64";
             return envelopeText(envelope);
         },
         "Invalid endpoint manifest envelope"},
        {"unknown key id", [&] { return envelopeFor(manifest(), key, QStringLiteral("other")); },
         "Invalid endpoint manifest signature metadata"},
        {"31-byte key", [&] { return envelopeFor(manifest(), key, QStringLiteral("short")); },
         "Invalid Ed25519 key or signature length"},
        {"63-byte signature",
         [&] {
             Json envelope = envelopeJson(manifest());
             // Decoding first lets the cut fall on bytes: 64 become 63, and the result is again
             // proper Base64, so the length rule answers and not the encoding rule.
             const QByteArray signature = QByteArray::fromBase64(QByteArray::fromStdString(envelope["signature"]));
             envelope["signature"] = signature.left(63).toBase64().toStdString();
             return envelopeText(envelope);
         },
         "Invalid Ed25519 key or signature length"},
        {"signed by another key than named", [&] { return envelopeFor(manifest(), reserve, QStringLiteral("main")); },
         "Invalid endpoint manifest signature"},
        {"payload changed after signing",
         [&] {
             Json envelope = envelopeJson(manifest());
             // Takes the payload of another well-signed envelope, version 9, while the signature
             // still belongs to version 2. Each part is well formed, but they do not match.
             envelope["payload"] = envelopeJson(with("version", 9))["payload"];
             return envelopeText(envelope);
         },
         "Invalid endpoint manifest signature"},
        {"payload not JSON", [&] { return envelopeFor(QByteArray("endpoints"), key); },
         "Invalid endpoint manifest payload"},
        {"payload a JSON list", [&] { return envelopeFor(QByteArray("[]"), key); },
         "Invalid endpoint manifest payload"},
        {"payload not UTF-8", [&] { return envelopeFor(QByteArray("{\"a\":\"\xff\"}"), key); },
         "Invalid endpoint manifest payload"},
        {"version 0", [&] { return signedText(with("version", 0)); }, "Invalid endpoint manifest metadata"},
        {"version 1.5", [&] { return signedText(with("version", 1.5)); }, "Invalid endpoint manifest metadata"},
        {"version 2.0", [&] { return signedText(with("version", 2.0)); }, "Invalid endpoint manifest metadata"},
        {"version as text", [&] { return signedText(with("version", "2")); }, "Invalid endpoint manifest metadata"},
        {"no version", [&] { return signedText(without("version")); }, "Invalid endpoint manifest metadata"},
        {"expiry without a zone", [&] { return signedText(with("expires", "2099-01-01T00:00:00")); },
         "Missing, invalid or expired endpoint manifest expiration"},
        {"expiry passed", [&] { return signedText(with("expires", isoUtc(time.nowUtc().addSecs(-1)).toStdString())); },
         "Missing, invalid or expired endpoint manifest expiration"},
        {"expiry now", [&] { return signedText(with("expires", isoUtc(time.nowUtc()).toStdString())); },
         "Missing, invalid or expired endpoint manifest expiration"},
        {"expiry a number", [&] { return signedText(with("expires", 4102444800)); },
         "Missing, invalid or expired endpoint manifest expiration"},
        {"no expiry", [&] { return signedText(without("expires")); },
         "Missing, invalid or expired endpoint manifest expiration"},
        {"api not a list", [&] { return signedText(with("api", "https://api.example")); }, "Invalid endpoint URL list"},
        {"no api", [&] { return signedText(without("api")); }, "Invalid endpoint URL list"},
        {"api with a path", [&] { return signedText(with("api", {"https://api.example/api"})); },
         "Expected an HTTPS endpoint"},
        {"api with a query", [&] { return signedText(with("api", {"https://api.example?q=1"})); },
         "Expected an HTTPS endpoint"},
        {"api over http", [&] { return signedText(with("api", {"http://api.example"})); },
         "Expected an HTTPS endpoint"},
        {"api with user information", [&] { return signedText(with("api", {"https://user@api.example"})); },
         "Expected an HTTPS endpoint"},
        {"api entry not a text", [&] { return signedText(with("api", {7})); }, "Expected an HTTPS endpoint"},
        {"mirror with a fragment", [&] { return signedText(with("mirrors", {"https://m.example/e.json#x"})); },
         "Expected an HTTPS endpoint"},
        {"mirrors not a list", [&] { return signedText(with("mirrors", Json::object())); },
         "Invalid endpoint URL list"},
        {"empty api", [&] { return signedText(with("api", Json::array())); }, "Empty endpoint URL list"},
        {"empty mirrors", [&] { return signedText(with("mirrors", Json::array())); }, "Empty endpoint URL list"},
        {"valid", [&] { return valid; }, nullptr},
        {"signed with the reserve key", [&] { return envelopeFor(manifest(), reserve, QStringLiteral("reserve")); },
         nullptr},
        {"mirror with a path and query",
         [&] { return signedText(with("mirrors", {"https://m.example/a/e.json?v=1"})); }, nullptr},
        {"api origin with a port and a slash", [&] { return signedText(with("api", {"https://api.example:8443/"})); },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = c.text();
        if (!c.error) {
            EXPECT_NO_THROW(verifier.verify(text, false));
            continue;
        }
        // EXPECT_THROW would check the type alone; catching by hand lets the text be compared too.
        // An exception of another type escapes and fails the test.
        try {
            verifier.verify(text, false);
            ADD_FAILURE() << "accepted";
        } catch (const orlix::FormatError &error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST_F(EndpointManifestVerifierTest, BuildsTheRecordFromTheVerifiedPayload)
{
    Json payload = manifest();
    payload["panel"] = {"https://panel.example"};
    payload["sub"] = {"https://sub.example"};
    // An unknown member is signed along with the rest and must not cause a refusal.
    payload["extra"] = "ignored";
    const EndpointManifestData result = verifier.verify(signedText(payload), false);
    EXPECT_EQ(result.version, 2);
    EXPECT_EQ(result.updated, QStringLiteral("2023-11-01T00:00:00Z"));
    EXPECT_EQ(result.expiresAt, isoUtc(time.nowUtc().addDays(30)));
    EXPECT_EQ(result.api, QStringList{QStringLiteral("https://api.example")});
    EXPECT_EQ(result.mirrors, QStringList{QStringLiteral("https://mirror.example/endpoints.json")});
    EXPECT_EQ(result.panel, QStringList{QStringLiteral("https://panel.example")});
    EXPECT_TRUE(result.sub.isEmpty()) << "sub is never taken from a payload";

    // One bad panel entry empties the panel but costs the manifest nothing.
    payload["panel"] = Json::array({"https://panel.example", "https://panel.example/path"});
    EXPECT_TRUE(verifier.verify(signedText(payload), false).panel.isEmpty());
    // A panel of the wrong type counts as an empty one, while the same mistake in api or mirrors
    // refuses the manifest.
    payload["panel"] = "https://panel.example";
    EXPECT_TRUE(verifier.verify(signedText(payload), false).panel.isEmpty());
    payload["updated"] = 5;
    EXPECT_TRUE(verifier.verify(signedText(payload), false).updated.isEmpty());
}

TEST_F(EndpointManifestVerifierTest, ExpiredManifestsPassOnlyWhenAllowed)
{
    const QString expired = signedText(with("expires", isoUtc(time.nowUtc().addDays(-1)).toStdString()));
    EXPECT_THROW(verifier.verify(expired, false), orlix::FormatError);
    // The flag lifts only the comparison with the clock. The caller still gets the record and can
    // ask isUnexpired, which says no here.
    const EndpointManifestData result = verifier.verify(expired, true);
    EXPECT_EQ(result.version, 2);
    EXPECT_FALSE(verifier.isUnexpired(result));
    // Still no zone: refused even when expiry does not matter.
    EXPECT_THROW(verifier.verify(signedText(with("expires", "2099-01-01T00:00:00")), true), orlix::FormatError);
}

TEST(EndpointUrlCheck, HttpsUrlTable)
{
    struct Case {
        const char *text;
        bool originOnly;
        bool accepted;
    };
    const Case cases[] = {
        {"https://api.example", true, true},
        {"https://api.example/", true, true},
        {"HTTPS://API.example", true, true},
        {"https://api.example:8443", true, true},
        {"https://[2001:db8::1]", true, true},
        {"https://api.example/api", true, false},
        {"https://api.example?x=1", true, false},
        {"https://api.example/?", true, false},
        {"https://api.example/api", false, true},
        {"https://api.example/e.json?v=2", false, true},
        {"https://api.example#top", false, false},
        {"https://api.example#", false, false},
        {"https://user:pw@api.example", false, false},
        {"https://@api.example", false, false},
        {"http://api.example", false, false},
        {"ftp://api.example", false, false},
        {"https://", false, false},
        {"https:///path", false, false},
        {"//api.example", false, false},
        {"api.example", false, false},
        {"https://api .example", false, false},
        {"https://api.example:99999", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EndpointManifestVerifier::httpsUrl(QString::fromUtf8(c.text), c.originOnly).has_value(), c.accepted)
            << c.text << (c.originOnly ? " (origin only)" : "");
    }
}

TEST(EndpointUrlCheck, ZonedDateTimeTable)
{
    // Gives the expected instants through Qt's own ISO parser, so the table compares moments in
    // time and not spellings.
    const auto utc = [](const char *text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
    };
    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // An offset is subtracted to reach UTC: 02:00 at +02:00 is 00:00Z, and 00:00 at -05 is 05:00Z.
    // Seconds may be left out, T and Z may be lower case, and a space may stand for T. A text
    // without a zone is refused because its instant would depend on the reader's local time. A
    // trailing newline is refused as well, a case that a pattern ending in $ can let through.
    const Case cases[] = {
        {"2030-01-01T00:00:00Z", utc("2030-01-01T00:00:00Z")},
        {"2030-01-01t00:00:00z", utc("2030-01-01T00:00:00Z")},
        {"2030-01-01 12:30Z", utc("2030-01-01T12:30:00Z")},
        {"2030-01-01T00:00:00.250Z", utc("2030-01-01T00:00:00.250Z")},
        {"2030-01-01T02:00:00+02:00", utc("2030-01-01T00:00:00Z")},
        {"2030-01-01T02:00:00+0200", utc("2030-01-01T00:00:00Z")},
        {"2030-01-01T00:00:00-05", utc("2030-01-01T05:00:00Z")},
        {"2030-01-01T00:00:00", std::nullopt},
        {"2030-01-01", std::nullopt},
        {"2030-02-30T00:00:00Z", std::nullopt},
        {"2030-01-01T25:00:00Z", std::nullopt},
        {"2030-01-01T00:00:00+24:00", std::nullopt},
        {"2030-01-01T00:00:00Z trailing", std::nullopt},
        {"2030-01-01T00:00:00Z\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EndpointManifestVerifier::parseZonedDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
}

} // namespace
