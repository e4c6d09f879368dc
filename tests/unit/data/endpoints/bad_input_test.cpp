/*
 * Feeds damaged, wrongly signed, expired and outdated manifests to the endpoint repository, once
 * as a recovery code and, where there is an envelope, again through a mirror refresh. SetUp first
 * stores a valid manifest of version 5 and chooses a base that this manifest alone provides. After
 * each refusal the stored text, check time, version and current base are compared with that
 * starting state. Valid manifests follow at the end, because accepting one replaces the state the
 * comparisons rely on.
 */
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "support/endpoint_stack.h"
#include "support/http/http_fixture.h"
#include "support/manifest_signing.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace {

using orlix::Json;
using orlix::test::Ed25519TestKey;
using orlix::test::EndpointStack;
using orlix::test::HttpFixture;
using orlix::test::runSync;

const QString kMirrorPath = QStringLiteral("/endpoints.json");
const QString kBackup = QStringLiteral("https://backup.example");

// Bad input, whether a pasted recovery code or a mirror's file, is refused
// with its reason and leaves the catalogue and the chosen base as they were.
class BadEndpointInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orlix::EndpointSettings settings;
        settings.trustedKeys = {{QStringLiteral("main"), key.publicKeyBase64()}};
        settings.builtInMirrors = {mirror.baseUrl() + kMirrorPath};
        settings.serviceId = QStringLiteral("orlix-test");
        // The stack is built here rather than in an initialiser because its settings need the
        // mirror's address and the public key. The one built-in base differs from the backup, so
        // losing the manifest would show as a change of the current base.
        stack = std::make_unique<EndpointStack>(
            settings, orlix::ApiFailoverSettings{QStringLiteral("https://prod.invalid/api"), {}});

        storedText = envelope(manifest(5));
        ASSERT_TRUE(runSync(stack->repository->importCode(orlix::test::recoveryCodeFor(storedText))));
        ASSERT_TRUE(runSync(stack->local->saveLastApiEndpoint(kBackup + QStringLiteral("/api"))));
        // Read after the import, which sets it; a refused refresh must not move this time forward.
        savedAt = *stack->local->manifestCheckedAt();
        ASSERT_EQ(stack->failover->current(), kBackup + QStringLiteral("/api"));
    }

    Json manifest(qint64 version, int days = 30) const
    {
        return orlix::test::manifestJson(version, stack->time.nowUtc().addDays(days), {kBackup},
                                         {orlix::test::kClosedLoopbackMirror});
    }
    QString envelope(const Json &payload, const QString &keyId = QStringLiteral("main")) const
    {
        return orlix::test::envelopeFor(payload, key, keyId);
    }
    // Comparing the raw text as well as the version catches a replacement that happens to carry
    // the same version. The assertion protects the dereference below it, but leaves only this
    // helper when it fails.
    void expectUnchanged() const
    {
        EXPECT_EQ(stack->local->manifest(), storedText);
        EXPECT_EQ(stack->local->manifestCheckedAt(), savedAt);
        ASSERT_TRUE(stack->repository->currentManifest().has_value());
        EXPECT_EQ(stack->repository->currentManifest()->version, 5);
        EXPECT_EQ(stack->failover->current(), kBackup + QStringLiteral("/api"));
    }

    Ed25519TestKey key = Ed25519TestKey::generate();
    // Signs one manifest in the tests; its public key is not among the trusted ones.
    Ed25519TestKey stranger = Ed25519TestKey::generate();
    HttpFixture mirror;
    std::unique_ptr<EndpointStack> stack;
    QString storedText;
    qint64 savedAt = 0;
};

TEST_F(BadEndpointInputTest, EveryRefusalNamesItsReasonAndChangesNothing)
{
    // Apart from the row about versions, the altered manifests carry version 6, above the stored
    // 5, so being outdated cannot be the reason they are refused.
    Json httpOrigin = manifest(6);
    httpOrigin["api"] = {"http://backup.example"};
    Json huge = manifest(6);
    // The 70'000 characters of this one field are enough to take the envelope over the size limit.
    huge["updated"] = std::string(70'000, 'x');
    const QString valid = envelope(manifest(6));
    const QByteArray compressed = orlix::test::zlibCompress(valid.toUtf8());

    struct Case {
        const char *name;
        QString envelopeText; // also served by the mirror; empty for code-only cases
        QString code;         // empty: the recovery code of envelopeText
        const char *reason;
    };
    // The code-only rows damage one layer each. The seven characters of ORLIX0: replace the first
    // seven of a good code, the exclamation mark at index 12 lies behind them and is no Base64
    // character, and cutting four bytes removes the Adler-32 checksum that ends a zlib stream.
    const std::vector<Case> cases = {
        {"truncated", valid.left(valid.size() / 2), {}, "Invalid endpoint manifest"},
        {"oversized", envelope(huge), {}, "Endpoint manifest exceeds size limit"},
        {"not JSON", QStringLiteral("<html>blocked</html>"), {}, "Invalid endpoint manifest"},
        {"unknown key",
         envelope(manifest(6), QStringLiteral("stolen")),
         {},
         "Invalid endpoint manifest signature metadata"},
        {"bad signature", orlix::test::envelopeFor(manifest(6), stranger), {}, "Invalid endpoint manifest signature"},
        {"expired", envelope(manifest(6, -1)), {}, "Missing, invalid or expired endpoint manifest expiration"},
        {"version not above the stored one",
         envelope(manifest(4)),
         {},
         "Endpoint manifest is not newer than the current one"},
        {"non-https origin", envelope(httpOrigin), {}, "Expected an HTTPS endpoint"},
        {"wrong prefix",
         {},
         QStringLiteral("ORLIX0:") + orlix::test::recoveryCodeFor(valid).mid(7),
         "Invalid endpoint recovery code"},
        {"bad Base64",
         {},
         orlix::test::recoveryCodeFor(valid).insert(12, QStringLiteral("!")),
         "Invalid endpoint recovery code encoding"},
        {"bad compression",
         {},
         orlix::test::recoveryCodeForBytes(compressed.left(compressed.size() - 4)),
         "Invalid endpoint recovery code compression"},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = c.code.isEmpty() ? orlix::test::recoveryCodeFor(c.envelopeText) : c.code;
        const orlix::EndpointImportResult result = runSync(stack->repository->importCodeWithReason(code));
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason));
        expectUnchanged();

        if (c.envelopeText.isEmpty())
            continue;
        // The mirror replies 200, so a refusal has to come from the content and not from the
        // transport.
        mirror.on(QStringLiteral("GET"), kMirrorPath, HttpFixture::Reply::json(200, c.envelopeText.toUtf8()));
        const int before = mirror.count(QStringLiteral("GET"), kMirrorPath);
        runSync(stack->repository->refresh());
        // Without this count an unchanged state could also mean that the refresh did not ask the
        // mirror at all.
        EXPECT_EQ(mirror.count(QStringLiteral("GET"), kMirrorPath), before + 1);
        expectUnchanged();
    }

    // And the good one goes through both ways.
    EXPECT_TRUE(runSync(stack->repository->importCode(orlix::test::recoveryCodeFor(valid))));
    // The import just above stored version 6, so the mirror has to offer 7 to be accepted as
    // newer.
    mirror.on(QStringLiteral("GET"), kMirrorPath, HttpFixture::Reply::json(200, envelope(manifest(7)).toUtf8()));
    runSync(stack->repository->refresh());
    EXPECT_EQ(stack->repository->currentManifest()->version, 7);
}

} // namespace
