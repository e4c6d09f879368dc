/*
 * Fixes the stored form of the envelope and manifest records: JSON out and back in, defaults, text
 * form, equality and hash. Reading is lenient about what is absent and strict about what is
 * present, so a missing or null member takes its default while a member of another type raises
 * TypeError. A record read this way may still hold values that the manifest verifier refuses, such
 * as an empty API list.
 */
#include "data/endpoints/endpoint_envelope_data.h"
#include "data/endpoints/endpoint_manifest_data.h"
#include "shared/exceptions/error_categories.h"

#include <gtest/gtest.h>

namespace {

using orlix::EndpointEnvelopeData;
using orlix::EndpointManifestData;
using orlix::Json;

// Leaves sub empty so that the tests also cover an empty list.
EndpointManifestData sampleManifest()
{
    EndpointManifestData manifest;
    manifest.version = 3;
    manifest.updated = QStringLiteral("2024-01-01T00:00:00Z");
    manifest.expiresAt = QStringLiteral("2030-01-01T00:00:00Z");
    manifest.api = {QStringLiteral("https://a.example"), QStringLiteral("https://b.example")};
    manifest.panel = {QStringLiteral("https://panel.example")};
    manifest.mirrors = {QStringLiteral("https://m.example/endpoints.json")};
    return manifest;
}

TEST(EndpointRecords, JsonRoundTripKeepsEveryFieldAndWritesEveryMember)
{
    const EndpointManifestData manifest = sampleManifest();
    const Json json = manifest.toJson();
    // Compares the text itself, so member names and order are fixed too: expiresAt is written as
    // expires, and the empty sub appears as [] instead of being dropped.
    EXPECT_EQ(json.dump(), R"({"version":3,"updated":"2024-01-01T00:00:00Z","expires":"2030-01-01T00:00:00Z",)"
                           R"("api":["https://a.example","https://b.example"],"panel":["https://panel.example"],)"
                           R"("sub":[],"mirrors":["https://m.example/endpoints.json"]})");
    EXPECT_EQ(EndpointManifestData::fromJson(json), manifest);

    const EndpointEnvelopeData envelope{QStringLiteral("main"), QStringLiteral("cGF5"), QStringLiteral("c2ln")};
    EXPECT_EQ(envelope.toJson().dump(), R"({"key_id":"main","payload":"cGF5","signature":"c2ln"})");
    EXPECT_EQ(EndpointEnvelopeData::fromJson(envelope.toJson()), envelope);
}

TEST(EndpointRecords, MissingOrNullMembersTakeDefaults)
{
    EXPECT_EQ(EndpointManifestData::fromJson(Json::object()), EndpointManifestData{});
    EXPECT_EQ(EndpointManifestData::fromJson(Json::parse(R"({"version":null,"api":null,"expires":null})")),
              EndpointManifestData{});
    EXPECT_EQ(EndpointEnvelopeData::fromJson(Json::parse(R"({"key_id":null})")), EndpointEnvelopeData{});
}

TEST(EndpointRecords, MembersOfAnotherTypeFailTheRead)
{
    // 2.0 fails although its value is whole, because JSON holds it as a floating-point number.
    // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer, and must fail instead of
    // wrapping to -1. A single wrong entry is enough to fail a list.
    const char *manifests[] = {
        R"({"version":"3"})",
        R"({"version":2.5})",
        R"({"version":2.0})",
        R"({"version":18446744073709551615})",
        R"({"updated":5})",
        R"({"api":"https://a"})",
        R"({"api":[1]})",
        R"({"mirrors":{}})",
        R"([])",
    };
    for (const char *text : manifests)
        EXPECT_THROW(EndpointManifestData::fromJson(Json::parse(text)), orlix::TypeError) << text;
    EXPECT_THROW(EndpointEnvelopeData::fromJson(Json::parse(R"({"signature":[]})")), orlix::TypeError);
    EXPECT_THROW(EndpointEnvelopeData::fromJson(Json::parse(R"("text")")), orlix::TypeError);
}

// The envelope holds %1 and %2 as values because chained QString::arg calls would substitute into
// text already inserted.
TEST(EndpointRecords, TextFormNamesEveryFieldInOrder)
{
    EXPECT_EQ(sampleManifest().toString(),
              QStringLiteral("EndpointManifestData(version: 3, updated: 2024-01-01T00:00:00Z, expiresAt: "
                             "2030-01-01T00:00:00Z, api: [https://a.example, https://b.example], panel: "
                             "[https://panel.example], sub: [], mirrors: [https://m.example/endpoints.json])"));
    // Values that look like placeholders are printed as they are.
    EXPECT_EQ((EndpointEnvelopeData{QStringLiteral("%2"), QStringLiteral("%1"), QStringLiteral("s")}).toString(),
              QStringLiteral("EndpointEnvelopeData(keyId: %2, payload: %1, signature: s)"));
}

TEST(EndpointRecords, EqualityAndHashFollowEveryField)
{
    const EndpointManifestData base = sampleManifest();
    EndpointManifestData reordered = base;
    reordered.api = {base.api[1], base.api[0]};
    EndpointManifestData withSub = base;
    withSub.sub = {QStringLiteral("https://s.example")};

    EXPECT_EQ(base, sampleManifest());
    EXPECT_EQ(qHash(base), qHash(sampleManifest()));
    EXPECT_NE(base, reordered);
    EXPECT_NE(base, withSub);
    // Hashes may collide in general; here it is enough that swapping two addresses changes the
    // value, which a hash that merely adds up the entries would miss.
    EXPECT_NE(qHash(base), qHash(reordered));
}

} // namespace
