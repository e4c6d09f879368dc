/*
 * Checks how the endpoint store imports a code and reports the outcome, with the service and use
 * case running over two fakes. An import first offers the code to the catalogue and, if it is
 * accepted, probes the connection. A refusal ends in importFailed, a failed probe in
 * connectionFailed, and an exception in neither. The store is driven through runSync, while the
 * fakes count the calls, which shows the steps that were skipped.
 */
#include "app/services/endpoints/endpoint_service.h"
#include "app/stores/endpoint_store.h"
#include "domain/repositories/endpoint_connection_repository.h"
#include "domain/repositories/endpoint_repository.h"
#include "domain/use_cases/endpoints/endpoint_use_case.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QProperty>
#include <QPropertyNotifier>

#include <stdexcept>

namespace {

using orlix::EndpointStore;
using orlix::test::runSync;

const QString kGoodCode = QStringLiteral("ORLIX1:good");

// Accepts kGoodCode once per version, as the real catalogue does: the same
// code a second time is not newer.
class FakeCatalogue final : public orlix::EndpointRepository {
public:
    bool canImport() const override { return importable; }
    // The attempt is noted before the throw, so imported also lists codes that failed or were
    // refused.
    QCoro::Task<bool> importCode(QString code) override
    {
        imported << code;
        if (throwOnImport)
            throw std::runtime_error("storage exploded");
        // The comma expression adds the code to accepted and yields true, and it is reached only
        // if both checks pass. The first kGoodCode gives true; the second finds itself in accepted
        // and gives false.
        co_return code == kGoodCode && !accepted.contains(code) && (accepted << code, true);
    }
    QCoro::Task<> initialize() override
    {
        ++initialized;
        co_return;
    }
    QUrl recoveryLink() const override { return QUrl(QStringLiteral("https://t.me/orlix_support_bot")); }

    bool importable = true;
    bool throwOnImport = false;
    QStringList imported;
    QStringList accepted;
    int initialized = 0;
};

class FakeConnection final : public orlix::EndpointConnectionRepository {
public:
    // Counts each probe, whatever its result, so tests can tell a skipped probe from a failed one.
    QCoro::Task<bool> verifyAfterImport() override
    {
        ++probes;
        co_return reachable;
    }
    QMetaObject::Connection listenChanges(QObject *, std::function<void(const QString &)>) override { return {}; }

    bool reachable = true;
    int probes = 0;
};

class EndpointStoreTest : public ::testing::Test {
protected:
    // The fakes have their default initializers and exist before this body runs, so the store can
    // be built on them here.
    EndpointStoreTest()
    {
        auto useCase = std::make_shared<orlix::EndpointUseCase>(catalogue, connection);
        store = std::make_unique<EndpointStore>(std::make_shared<orlix::EndpointService>(useCase));
    }
    // The order is importing, import failed, connection failed; the expected tuples below rely on
    // it.
    std::tuple<bool, bool, bool> flags() const
    {
        return {store->isImporting(), store->importFailed(), store->connectionFailed()};
    }

    std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    std::unique_ptr<EndpointStore> store;
};

TEST_F(EndpointStoreTest, StartsWithEveryFlagOffAndForwardsTheSimpleOperations)
{
    EXPECT_EQ(flags(), std::make_tuple(false, false, false));
    EXPECT_TRUE(store->canImport());
    // Flipping the fake after the store was built shows that canImport() asks again and keeps no
    // earlier answer.
    catalogue->importable = false;
    EXPECT_FALSE(store->canImport());
    EXPECT_EQ(store->telegramUrl(), QUrl(QStringLiteral("https://t.me/orlix_support_bot")));
    runSync(store->initialize());
    EXPECT_EQ(catalogue->initialized, 1);
}

TEST_F(EndpointStoreTest, ARefusedCodeSetsImportFailedOnly)
{
    EXPECT_FALSE(runSync(store->importCode(QStringLiteral("ORLIX1:garbage"))));
    EXPECT_EQ(flags(), std::make_tuple(false, true, false));
    // A refused code must not lead to a probe.
    EXPECT_EQ(connection->probes, 0);
}

TEST_F(EndpointStoreTest, AnAcceptedCodeWithNoAnsweringBaseSetsConnectionFailed)
{
    connection->reachable = false;
    EXPECT_FALSE(runSync(store->importCode(kGoodCode)));
    EXPECT_EQ(flags(), std::make_tuple(false, false, true));

    // The next attempt starts clean and reports its own outcome.
    connection->reachable = true;
    // The catalogue would refuse this code now, since it accepted it a moment ago. The import
    // succeeds only because an accepted code is remembered even when its probe failed, so the
    // retry goes straight to the probe.
    EXPECT_TRUE(runSync(store->importCode(kGoodCode)));
    EXPECT_EQ(flags(), std::make_tuple(false, false, false));
}

TEST_F(EndpointStoreTest, TheSameCodeTwiceIsImportedOnceAndProbedTwice)
{
    EXPECT_TRUE(runSync(store->importCode(kGoodCode)));
    // Blanks around a paste do not make it another code.
    EXPECT_TRUE(runSync(store->importCode(QStringLiteral("  ") + kGoodCode + QStringLiteral("\n"))));
    // One entry, without the blanks, shows that the text was trimmed before it was compared and
    // that the second import never reached the catalogue.
    EXPECT_EQ(catalogue->imported, QStringList{kGoodCode});
    EXPECT_EQ(connection->probes, 2);

    // Only an accepted code is remembered.
    EXPECT_FALSE(runSync(store->importCode(QStringLiteral("ORLIX1:other"))));
    EXPECT_FALSE(runSync(store->importCode(QStringLiteral("ORLIX1:other"))));
    EXPECT_EQ(catalogue->imported.count(QStringLiteral("ORLIX1:other")), 2);
}

TEST_F(EndpointStoreTest, AnErrorEndsTheImportAndReachesTheCaller)
{
    catalogue->throwOnImport = true;
    // The exception passes through to the caller, and isImporting must still be lowered on the
    // way, or the store would look busy for good.
    EXPECT_THROW(runSync(store->importCode(kGoodCode)), std::runtime_error);
    EXPECT_EQ(flags(), std::make_tuple(false, false, false));
}

TEST_F(EndpointStoreTest, FlagsChangeTogetherSoViewsNeverSeeAHalfUpdatedStore)
{
    // A new import raises isImporting and clears the last failure in one
    // step: a view bound to both never shows "importing" next to the old
    // failure.
    runSync(store->importCode(QStringLiteral("ORLIX1:bad")));
    ASSERT_TRUE(store->importFailed());
    QProperty<bool> importingWithOldFailure;
    // The binding follows both flags. If isImporting rose before importFailed was cleared, it
    // would turn true for a moment and the notifier would record that.
    importingWithOldFailure.setBinding(
        [this] { return store->bindableIsImporting().value() && store->bindableImportFailed().value(); });
    QList<bool> seen;
    // The notifier works only as long as this object lives, so it has to be kept in a variable.
    const QPropertyNotifier watch =
        importingWithOldFailure.addNotifier([&] { seen << importingWithOldFailure.value(); });
    runSync(store->importCode(kGoodCode));
    EXPECT_FALSE(seen.contains(true));

    // clearError: both failure flags at once.
    connection->reachable = false;
    runSync(store->importCode(kGoodCode)); // remembered: only the probe, which fails
    ASSERT_EQ(flags(), std::make_tuple(false, false, true));
    QProperty<bool> anyFailure;
    anyFailure.setBinding(
        [this] { return store->bindableImportFailed().value() || store->bindableConnectionFailed().value(); });
    int notifications = 0;
    const QPropertyNotifier counter = anyFailure.addNotifier([&notifications] { ++notifications; });
    store->clearError();
    EXPECT_EQ(flags(), std::make_tuple(false, false, false));
    // Only connectionFailed was set, so the combined value goes from true to false once. reset()
    // then finds the flags already down and must not notify again.
    EXPECT_EQ(notifications, 1);
    store->reset();
    EXPECT_EQ(notifications, 1) << "nothing left to change";
}

TEST_F(EndpointStoreTest, NotifiesTheImportingFlagAroundAnImport)
{
    QList<bool> seen;
    // The handler reads the flag while the signal is being delivered, so the list proves that the
    // new value is already in place by then.
    QObject::connect(store.get(), &EndpointStore::isImportingChanged, [&] { seen << store->isImporting(); });
    runSync(store->importCode(kGoodCode));
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

} // namespace
