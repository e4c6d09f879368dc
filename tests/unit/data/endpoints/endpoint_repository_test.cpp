/*
 * Runs the endpoint repository against its real data sources: signed manifests are put into local
 * storage, served by HTTP mirrors or packed into recovery codes, and the tests check which version
 * becomes current, what text is stored and when it was last confirmed. The fixture's key signs the
 * envelopes and its public half is the repository's trusted `main` key, so they verify. Expiry and
 * confirmation times come from the stack's manual clock, which tests advance instead of waiting.
 * The order matters: stored text must be in place before initialize(), and mirrors must be
 * scripted before the refresh that asks them.
 */
#include "data/dev/dev_config.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "support/endpoint_stack.h"
#include "support/http/http_fixture.h"
#include "support/http/tls_fixture.h"
#include "support/manifest_signing.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using orlix::EndpointSettings;
using orlix::Flavor;
using orlix::Json;
using orlix::test::Ed25519TestKey;
using orlix::test::EndpointStack;
using orlix::test::HttpFixture;
using orlix::test::runSync;
using Reply = HttpFixture::Reply;

const QString kMirrorPath = QStringLiteral("/endpoints.json");
// Milliseconds, the unit of nowMs() and of the stored confirmation time.
constexpr qint64 kHour = 3'600'000;

class EndpointRepositoryTest : public ::testing::Test {
protected:
    static EndpointSettings settingsFor(const Ed25519TestKey &key, const QStringList &mirrors)
    {
        EndpointSettings settings;
        // `main` is the id envelopeFor() writes by default, so envelopes signed with `key` find
        // their public key here; `reserve` has an id but no key.
        settings.trustedKeys = {{QStringLiteral("main"), key.publicKeyBase64()}, {QStringLiteral("reserve"), {}}};
        settings.builtInMirrors = mirrors;
        settings.recoveryLink = QStringLiteral("https://t.me/orlix_support_bot");
        settings.serviceId = QStringLiteral("orlix-test");
        return settings;
    }

    // Expiry counts from the manual clock, so -1 gives a manifest that ran out yesterday. The
    // version is also put into the API origin (7 gives api-7), which lets a test see in api()
    // whose origins are in use. `updated` changes the text while the version stays the same.
    QString envelope(qint64 version, int expiresInDays = 30, QStringList ownMirrors = {},
                     const QString &updated = QStringLiteral("u")) const
    {
        // With no mirrors given, the closed address is used: asking it fails, and the request
        // counts of the fixture's mirrors do not move.
        if (ownMirrors.isEmpty())
            ownMirrors = {orlix::test::kClosedLoopbackMirror};
        Json manifest = orlix::test::manifestJson(version, stack.time.nowUtc().addDays(expiresInDays),
                                                  {QStringLiteral("https://api-%1.invalid").arg(version)}, ownMirrors);
        // Set before signing, so the signature covers the changed text.
        manifest["updated"] = updated.toStdString();
        return orlix::test::envelopeFor(manifest, key);
    }
    // Writes past the repository, so a test can store text the repository would refuse. Without
    // `checkedAt` no confirmation time is written. The return type has to be void for ASSERT_TRUE
    // to compile.
    void storeManifest(const QString &text, std::optional<qint64> checkedAt)
    {
        ASSERT_TRUE(stack.local->saveManifest(text));
        if (checkedAt) {
            ASSERT_TRUE(stack.local->saveManifestCheckedAt(*checkedAt));
        }
    }
    // Tests call this again on the same mirror to change what later refreshes receive.
    static void serve(HttpFixture &mirror, const QString &text)
    {
        mirror.on(QStringLiteral("GET"), kMirrorPath, Reply::json(200, text.toUtf8()));
    }
    // A running total over the mirror's life, so a test that refreshes several times compares sums
    // or takes a difference.
    static int hits(const HttpFixture &mirror) { return mirror.count(QStringLiteral("GET"), kMirrorPath); }
    // The task can end while a refresh it started is still running; settle() waits for that, so
    // versions and counts are final when this returns.
    void initialize()
    {
        runSync(stack.repository->initialize());
        ASSERT_TRUE(stack.settle());
    }
    // 0 means no manifest; the tests use versions from 1 up, so it cannot be mistaken for a real
    // one.
    qint64 currentVersion() const
    {
        const auto &current = stack.repository->currentManifest();
        return current ? current->version : 0;
    }

    // Declaration order matters: the stack's initializer reads both mirror addresses and the key,
    // so it comes last. It is then destroyed first, and its destructor can wait for a running
    // refresh while the mirrors still exist.
    HttpFixture mirrorA;
    HttpFixture mirrorB;
    Ed25519TestKey key = Ed25519TestKey::generate();
    EndpointStack stack{settingsFor(key, {mirrorA.baseUrl() + kMirrorPath, mirrorB.baseUrl() + kMirrorPath}), {}};
};

TEST_F(EndpointRepositoryTest, StartUpLoadsTheStoredManifestEvenWhenExpired)
{
    const QString expired = envelope(4, -1);
    // An hour is well inside the six-hour window, so it is the expiry alone that sends this
    // start-up to the mirrors.
    storeManifest(expired, stack.time.nowMs() - kHour);
    serve(mirrorA, envelope(3));
    serve(mirrorB, envelope(4));
    initialize();

    EXPECT_EQ(currentVersion(), 4);
    EXPECT_TRUE(stack.repository->api().isEmpty()) << "an expired manifest gives no origins";
    // Expired, so the mirrors were asked; neither is newer than what it bars.
    EXPECT_EQ(hits(mirrorA), 1);
    EXPECT_EQ(hits(mirrorB), 1);
    EXPECT_EQ(stack.local->manifest(), expired);
}

// A confirmation aged from 0 up to, but not including, 6 h skips the refresh: 21,540,000 ms skips,
// 21,600,000 ms refreshes. A time in the future gives a negative age and counts as unconfirmed,
// like a missing one.
TEST_F(EndpointRepositoryTest, StartUpRefreshesUnlessConfirmedWithinSixHours)
{
    struct Case {
        const char *name;
        // Subtracted from the present, so a negative value puts the confirmation in the future.
        std::optional<qint64> confirmedAgo;
        bool refreshes;
    };
    const Case cases[] = {
        {"5 h 59 min ago", 6 * kHour - 60'000, false},
        {"just now", 0, false},
        {"exactly 6 h ago", 6 * kHour, true},
        {"a minute in the future", -60'000, true},
        {"never", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stack for each case starts with an empty store and a repository that has not been
        // initialized.
        EndpointStack fresh(settingsFor(key, {mirrorA.baseUrl() + kMirrorPath}), {});
        ASSERT_TRUE(fresh.local->saveManifest(envelope(2)));
        if (c.confirmedAgo) {
            ASSERT_TRUE(fresh.local->saveManifestCheckedAt(fresh.time.nowMs() - *c.confirmedAgo));
        }
        // The mirror offers the version already stored, so the current version is 2 either way and
        // the request count alone tells whether a refresh ran.
        serve(mirrorA, envelope(2));
        // The mirror is shared by the cases and its count carries over; the difference belongs to
        // this case.
        const int before = hits(mirrorA);
        runSync(fresh.repository->initialize());
        ASSERT_TRUE(fresh.settle());
        EXPECT_EQ(fresh.repository->currentManifest()->version, 2);
        EXPECT_EQ(hits(mirrorA) - before, c.refreshes ? 1 : 0);
    }
}

TEST_F(EndpointRepositoryTest, AStoredManifestThatNoLongerVerifiesIsDropped)
{
    // This key is not in the settings, yet its envelope carries the id `main`, so the trusted key
    // is found and the signature does not match it.
    const Ed25519TestKey retired = Ed25519TestKey::generate();
    storeManifest(orlix::test::envelopeFor(orlix::test::manifestJson(9, stack.time.nowUtc().addDays(9),
                                                                     {QStringLiteral("https://old.invalid")},
                                                                     {orlix::test::kClosedLoopbackMirror}),
                                           retired),
                  stack.time.nowMs());
    // The confirmation is brand new, but with the stored manifest dropped the mirrors are asked
    // all the same. Had version 9 been kept, neither 3 nor 2 could have replaced it.
    serve(mirrorA, envelope(3));
    serve(mirrorB, envelope(2));
    initialize();
    // Nothing bars an older but valid manifest now.
    EXPECT_EQ(currentVersion(), 3);
}

TEST_F(EndpointRepositoryTest, RefreshAdoptsTheHighestVersion)
{
    storeManifest(envelope(6), stack.time.nowMs());
    // Confirmed just now, so start-up asks no mirror; they are not scripted yet.
    initialize();
    ASSERT_EQ(currentVersion(), 6);

    const QString seven = envelope(7);
    serve(mirrorA, envelope(5));
    serve(mirrorB, seven);
    // Without this step the confirmation time stored above would equal the one expected below, and
    // the check would pass even if adoption wrote nothing.
    stack.time.advance(60s);
    runSync(stack.repository->refresh());
    EXPECT_EQ(currentVersion(), 7);
    EXPECT_EQ(stack.local->manifest(), seven);
    EXPECT_EQ(stack.local->manifestCheckedAt(), stack.time.nowMs());
    EXPECT_EQ(stack.repository->api(), QList<QUrl>{QUrl(QStringLiteral("https://api-7.invalid"))});
}

TEST_F(EndpointRepositoryTest, AMirrorStillServingTheCurrentVersionRenewsTheConfirmation)
{
    const QString six = envelope(6);
    const qint64 confirmed = stack.time.nowMs();
    storeManifest(six, confirmed);
    initialize();

    // The differing `updated` texts make a wrong adoption visible: the stored text would no longer
    // equal `six`.
    serve(mirrorA, envelope(6, 30, {}, QStringLiteral("other text, same version")));
    serve(mirrorB, envelope(6, 30, {}, QStringLiteral("yet another")));
    stack.time.advance(2h);
    runSync(stack.repository->refresh());
    EXPECT_EQ(stack.local->manifest(), six) << "the same version is not adopted";
    EXPECT_EQ(stack.local->manifestCheckedAt(), confirmed + 2 * kHour);

    // An older version confirms nothing.
    serve(mirrorA, envelope(5));
    serve(mirrorB, envelope(5));
    // The clock now stands at confirmed + 3 h, while the stored time stays at + 2 h because 5 is
    // below the current 6.
    stack.time.advance(1h);
    runSync(stack.repository->refresh());
    EXPECT_EQ(stack.local->manifestCheckedAt(), confirmed + 2 * kHour);
}

// Earlier means the position in `builtInMirrors`, where mirrorA comes first. Both replies carry
// version 5, so the stored text tells which was taken.
TEST_F(EndpointRepositoryTest, OnEqualVersionsTheEarlierMirrorWins)
{
    const QString first = envelope(5, 30, {}, QStringLiteral("a"));
    serve(mirrorA, first);
    serve(mirrorB, envelope(5, 30, {}, QStringLiteral("b")));
    runSync(stack.repository->refresh());
    EXPECT_EQ(stack.local->manifest(), first);
}

TEST_F(EndpointRepositoryTest, BrokenMirrorsDropOutAndTheOthersStillCount)
{
    const QString good = envelope(4);
    mirrorA.on(QStringLiteral("GET"), kMirrorPath, Reply::text(500, "{}"));
    serve(mirrorB, good);
    runSync(stack.repository->refresh());
    EXPECT_EQ(stack.local->manifest(), good);

    // Every mirror broken or stale: nothing changes, nothing is reported.
    const qint64 checked = *stack.local->manifestCheckedAt();
    mirrorA.on(QStringLiteral("GET"), kMirrorPath, Reply::dropped());
    // Version 9 is above the current 4 but ran out a day ago, so it is neither adopted nor counted
    // as a confirmation.
    serve(mirrorB, envelope(9, -1));
    stack.time.advance(1h);
    runSync(stack.repository->refresh());
    EXPECT_EQ(stack.local->manifest(), good);
    EXPECT_EQ(stack.local->manifestCheckedAt(), checked);
}

TEST_F(EndpointRepositoryTest, TheManifestsOwnMirrorsCountOnlyWhileItIsUnexpired)
{
    orlix::test::TlsFixture ownMirror;
    // The own mirror speaks https with the fixture's certificate, so trust has to be set up before
    // the first request to it.
    orlix::test::TrustedTls trust(ownMirror);
    const QString ownAddress = ownMirror.baseUrl() + kMirrorPath;
    serve(mirrorA, envelope(1, 30, {ownAddress}));
    mirrorB.on(QStringLiteral("GET"), kMirrorPath, Reply::text(404, {}));
    // Version 2 names the own mirror too, so once it is adopted only its expiry can keep that
    // mirror from being asked.
    const QString two = envelope(2, 30, {ownAddress});
    serve(ownMirror, two);

    runSync(stack.repository->refresh()); // learns of the own mirror
    ASSERT_EQ(currentVersion(), 1);
    runSync(stack.repository->refresh());
    EXPECT_EQ(currentVersion(), 2);
    EXPECT_EQ(hits(ownMirror), 1);

    // One day more than the 30 the manifests are valid for, so the current version 2 has expired.
    stack.time.advance(std::chrono::hours(24 * 31));
    runSync(stack.repository->refresh());
    EXPECT_EQ(hits(ownMirror), 1) << "an expired manifest's mirrors are not asked";
    // Built-in mirrors do not depend on the manifest: one request for each of the three refreshes.
    EXPECT_EQ(hits(mirrorA), 3);
}

TEST_F(EndpointRepositoryTest, RefreshIsSingleFlightAndWaitsForANetwork)
{
    serve(mirrorA, envelope(2));
    serve(mirrorB, envelope(3));
    auto first = stack.repository->refresh();
    // Called before the first task is awaited, so it joins the refresh already under way and adds
    // no requests.
    auto second = stack.repository->refresh();
    EXPECT_TRUE(stack.repository->isRefreshing());
    runSync(std::move(first));
    runSync(std::move(second));
    EXPECT_EQ(hits(mirrorA), 1);
    EXPECT_EQ(hits(mirrorB), 1);

    stack.connectivity->results = {orlix::platform::ConnectivityResult::none};
    runSync(stack.repository->refresh());
    EXPECT_EQ(hits(mirrorA), 1) << "offline: nothing is fetched";

    // A check that fails is logged and does not stop the refresh.
    stack.connectivity->failing = true;
    // `results` still says `none`, but the failing check never delivers it, so the refresh goes
    // ahead and the count rises from 1 to 2.
    runSync(stack.repository->refresh());
    EXPECT_EQ(hits(mirrorA), 2);
}

TEST_F(EndpointRepositoryTest, ImportAdoptsANewerManifestOnce)
{
    const QString three = envelope(3);
    const auto accepted = runSync(stack.repository->importCodeWithReason(orlix::test::recoveryCodeFor(three)));
    EXPECT_TRUE(accepted.accepted) << accepted.reason.toStdString();
    EXPECT_EQ(currentVersion(), 3);
    EXPECT_EQ(stack.local->manifest(), three) << "the decoded envelope text is stored as it is";
    EXPECT_EQ(stack.local->manifestCheckedAt(), stack.time.nowMs());

    // An import must be strictly newer than the current manifest: with 3 in place, 3 and 2 are
    // refused and 4 is accepted.
    const auto again = runSync(stack.repository->importCodeWithReason(orlix::test::recoveryCodeFor(three)));
    EXPECT_FALSE(again.accepted);
    EXPECT_EQ(again.reason, QStringLiteral("Endpoint manifest is not newer than the current one"));
    EXPECT_FALSE(runSync(stack.repository->importCode(orlix::test::recoveryCodeFor(envelope(2)))));
    EXPECT_TRUE(runSync(stack.repository->importCode(orlix::test::recoveryCodeFor(envelope(4)))));
}

// Both imports are started before either is awaited. Version 3 is compared with the 4 applied
// before it and refused; compared with the empty state at the start, it would have been accepted.
TEST_F(EndpointRepositoryTest, ImportsAreAppliedOneAfterAnother)
{
    auto four = stack.repository->importCode(orlix::test::recoveryCodeFor(envelope(4)));
    auto three = stack.repository->importCode(orlix::test::recoveryCodeFor(envelope(3)));
    EXPECT_TRUE(runSync(std::move(four)));
    EXPECT_FALSE(runSync(std::move(three)));
    EXPECT_EQ(currentVersion(), 4);
}

TEST_F(EndpointRepositoryTest, NothingHappensWhereImportIsNotPossible)
{
    struct Case {
        const char *name;
        bool keys;
        Flavor flavor;
        bool developerBase;
    };
    const Case cases[] = {
        {"no trusted keys", false, Flavor::production, false},
        {"develop flavour", true, Flavor::develop, false},
        {"developer base stored", true, Flavor::production, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EndpointSettings settings = settingsFor(key, {mirrorA.baseUrl() + kMirrorPath});
        // The ids stay and only the key values are empty, so entries without a key do not enable
        // the catalogue.
        if (!c.keys)
            settings.trustedKeys = {{QStringLiteral("main"), {}}, {QStringLiteral("reserve"), {}}};
        EndpointStack other(settings, {}, c.flavor);
        if (c.developerBase)
            runSync(other.devConfig->setBaseUrl(QStringLiteral("https://dev.invalid/api")));
        // A valid manifest is there to be loaded, which gives the empty currentManifest() below
        // its meaning.
        ASSERT_TRUE(other.local->saveManifest(envelope(2)));

        EXPECT_FALSE(other.repository->canImport());
        runSync(other.repository->initialize());
        runSync(other.repository->refresh());
        EXPECT_FALSE(other.repository->currentManifest().has_value());
        EXPECT_FALSE(runSync(other.repository->importCode(orlix::test::recoveryCodeFor(envelope(5)))));
        // Building the envelope again gives the same text, because Ed25519 signatures are
        // deterministic and the fixture's clock has not moved.
        EXPECT_EQ(other.local->manifest(), envelope(2));
    }
    // Unscripted mirror: any request would fail the test when it is verified.
    mirrorA.verify();
    EXPECT_EQ(hits(mirrorA), 0);
}

TEST_F(EndpointRepositoryTest, RecoveryLinkComesFromTheBuildSettings)
{
    EXPECT_EQ(stack.repository->recoveryLink(), QUrl(QStringLiteral("https://t.me/orlix_support_bot")));
    EndpointSettings none = settingsFor(key, {});
    none.recoveryLink.clear();
    EndpointStack other(none, {});
    EXPECT_TRUE(other.repository->recoveryLink().isEmpty());
}

} // namespace
