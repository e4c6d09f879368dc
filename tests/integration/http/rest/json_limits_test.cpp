// Every place that parses JSON from outside, fed the same hostile texts: each
// is refused with a clear error, none crashes, and the deepest text still
// allowed is read as before.
#include "data/client/rest/rest_api_client.h"
#include "data/endpoints/endpoint_manifest_verifier.h"
#include "data/preference/key_value_store.h"
#include "platform/linux/engine/singbox_config_rewriter.h"
#include "shared/exceptions/error_categories.h"
#include "shared/json/json.h"
#include "shared/log/log.h"
#include "support/http/http_fixture.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <functional>

namespace orlix {
namespace {

using test::runSync;
using Reply = test::HttpFixture::Reply;

// `levels` objects, each the only member of the one around it.
QByteArray nestedObjects(int levels)
{
    // nestedObjects(2) gives {"a":{"a":1}}: two levels, as the number inside does not count as
    // one.
    QByteArray text;
    for (int i = 0; i < levels; ++i)
        text += R"({"a":)";
    return text + "1" + QByteArray(levels, '}');
}

// nestedLists(3) gives [[[]]]: the innermost list is empty and still counts as a level.
QByteArray nestedLists(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

struct Hostile {
    const char *name;
    QByteArray text;
};

// In the last row mid(1) drops the opening brace of the nested text, because the prefix already
// supplies it; the whole is one object, still one level too deep. Its string holds closing
// brackets around an escaped quote: a counter that took them as real would arrive at too low a
// depth.
const Hostile kHostile[] = {
    {"objects one level too deep", nestedObjects(kMaxJsonDepth + 1)},
    {"100,000 nested lists", nestedLists(100'000)},
    {"unclosed lists", QByteArray(50'000, '[')},
    {"brackets inside a string do not count, the rest does",
     R"({"s":"]]]]]]]]]]\"]]]]]]]]",)" + nestedObjects(kMaxJsonDepth + 1).mid(1)},
};

TEST(JsonLimits, TheDepthCheckCountsOnlyRealNesting)
{
    EXPECT_FALSE(jsonNestsDeeperThan(nestedObjects(kMaxJsonDepth)));
    EXPECT_FALSE(jsonNestsDeeperThan(nestedLists(kMaxJsonDepth)));
    // Just the outer list is real here, so a limit of 1 is not exceeded. The string of one escaped
    // backslash ends at its next quote, while the escaped quote in the last string does not end it
    // and the brackets after it stay text.
    EXPECT_FALSE(jsonNestsDeeperThan(R"(["[[[[[[", "\\", "\"[[[["])", 1));
    // Two real lists against a limit of 1.
    EXPECT_TRUE(jsonNestsDeeperThan(R"([["\\"]])", 1));
    for (const Hostile &h : kHostile)
        EXPECT_TRUE(jsonNestsDeeperThan(h.text)) << h.name;

    // The limit is inclusive: a text of exactly kMaxJsonDepth levels parses, one more is refused.
    ASSERT_TRUE(parseJson(nestedObjects(kMaxJsonDepth)));
    for (const Hostile &h : kHostile) {
        const auto parsed = parseJson(h.text);
        ASSERT_FALSE(parsed) << h.name;
        // The expected text spells out 128, so it does not follow a change of kMaxJsonDepth by
        // itself.
        EXPECT_EQ(parsed.error(), QStringLiteral("the JSON nests deeper than 128 levels")) << h.name;
    }
}

class JsonEntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::resetForTesting();
        ASSERT_TRUE(dir.isValid());
        RestApiClientSettings settings;
        settings.baseUrl = server.baseUrl() + QStringLiteral("/api");
        settings.useAppConfiguration = false;
        settings.network = &network;
        settings.scheduler = &time;
        client = std::make_unique<RestApiClient>(settings);
    }
    void TearDown() override
    {
        Log::resetForTesting();
        test::processEvents();
    }

    // The kind the REST client threw for a reply, or nothing when it did not throw.
    std::optional<RemoteExceptionKind> restKindFor(Reply reply)
    {
        // Each call registers the same route again with its own reply, so one test can feed many
        // texts through a single client.
        server.on(QStringLiteral("GET"), QStringLiteral("/api/x"), std::move(reply));
        RestRequest quiet;
        quiet.reportErrorsToTracker = false;
        try {
            runSync(client->requestJson(RestMethod::get, QStringLiteral("/x"), quiet));
        } catch (const RemoteException &thrown) {
            return thrown.kind();
        }
        // No exception means that the reply was accepted. An exception other than RemoteException
        // is not caught here and fails the test.
        return std::nullopt;
    }

    QTemporaryDir dir;
    test::HttpFixture server;
    test::ManualTime time;
    QNetworkAccessManager network;
    // Declared last, so it is destroyed before the network manager, the scheduler and the server
    // it was set up with.
    std::unique_ptr<RestApiClient> client;
};

// Each entry point answers whether it refused the text cleanly.
TEST_F(JsonEntryPoints, EveryParserRefusesTooDeepTexts)
{
    // A function answers true just when its parser refused the text in its own way: by an
    // exception kind, an error message, an empty store or a refusal. Any other exception escapes
    // and fails the test.
    const std::pair<const char *, std::function<bool(const QByteArray &)>> entryPoints[] = {
        {"REST reply",
         [this](const QByteArray &text) {
             return restKindFor(Reply::json(200, text)) == RemoteExceptionKind::invalidResponse;
         }},
        {"REST error body",
         [this](const QByteArray &text) {
             // A failed call keeps an unreadable body as its text.
             return restKindFor(Reply::json(400, text)) == RemoteExceptionKind::serverDefined;
         }},
        {"endpoint manifest",
         [this](const QByteArray &text) {
             EndpointManifestVerifier verifier({}, time);
             try {
                 verifier.verify(QString::fromUtf8(text), true);
             } catch (const FormatError &error) {
                 // The message is checked as well as the type, so a FormatError raised for another
                 // reason does not count as this refusal.
                 return QString::fromUtf8(error.what()).contains(QStringLiteral("Invalid endpoint manifest"));
             }
             return false;
         }},
        {"stored preferences",
         [this](const QByteArray &text) {
             const QString path = dir.filePath(QStringLiteral("preferences.json"));
             QFile file(path);
             if (!file.open(QIODevice::WriteOnly))
                 return false;
             file.write(text);
             // Closing flushes the buffered bytes; load() has to find the complete text on disk.
             file.close();
             const auto store = KeyValueStore::load(path);
             // Moved aside, never parsed: the run starts with no preferences.
             return store->keys().isEmpty() && !QFile::exists(path);
         }},
        {"engine configuration",
         [](const QByteArray &text) {
             const auto result = platform::SingboxConfigRewriter::rewrite(text, {});
             return result.refusal && result.refusal->startsWith(QStringLiteral("decode config: json:"));
         }},
    };
    for (const auto &[entry, refuses] : entryPoints) {
        for (const Hostile &h : kHostile)
            EXPECT_TRUE(refuses(h.text)) << entry << ": " << h.name;
    }
    // The deepest allowed reply still arrives.
    EXPECT_EQ(restKindFor(Reply::json(200, nestedObjects(kMaxJsonDepth))), std::nullopt);
}

TEST_F(JsonEntryPoints, ARestReplyBeyondTheSizeCapIsAnInvalidReply)
{
    // Spaces after a JSON value are still valid JSON, so size alone can cause the refusal. With
    // the two bytes of "{}" the first reply is two bytes over the cap, and the second is exactly
    // at it and accepted.
    const QByteArray padding(kMaxRestReplyBytes, ' ');
    EXPECT_EQ(restKindFor(Reply::json(200, "{}" + padding)), RemoteExceptionKind::invalidResponse);
    EXPECT_EQ(restKindFor(Reply::json(200, "{}" + QByteArray(kMaxRestReplyBytes - 2, ' '))), std::nullopt);
}

} // namespace
} // namespace orlix
