/*
 * Wires the endpoint classes together for tests, with a fake keychain, fake connectivity and a
 * manual clock beneath them, and turns the Qt event loop until their work is done. Construction
 * runs from storage upwards: preferences, developer configuration, client, service and data
 * sources, then the repository and the failover service on top. These two share the local and
 * remote sources and the connectivity object, so what a test changes through the stack's members
 * reaches both.
 */
#include "endpoint_stack.h"

#include "data/client/rest/backend_clients.h"
#include "data/dev/dev_config.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_api_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_remote_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "data/preference/app_preferences.h"
#include "data/preference/key_value_store.h"
#include "support/http/tls_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>

#include <stdexcept>

namespace orlix::test {

// The future is already finished when it is returned. `failing` wins over `results`: the caller
// then gets the exception and no list.
QFuture<QList<platform::ConnectivityResult>> FakeConnectivity::checkConnectivity()
{
    ++calls;
    QPromise<QList<platform::ConnectivityResult>> promise;
    promise.start();
    if (failing)
        promise.setException(std::make_exception_ptr(std::runtime_error("connectivity service gone")));
    else
        promise.addResult(results);
    // A QPromise destroyed before finish() cancels its future.
    promise.finish();
    return promise.future();
}

// The default configuration is process-wide, so the old one is saved in the initializer, before
// the body replaces it.
TrustedTls::TrustedTls(const TlsFixture &fixture) : saved_(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration::setDefaultConfiguration(fixture.trustingConfiguration());
}

// Puts back what the constructor found, so overlapping guards have to end in reverse order.
TrustedTls::~TrustedTls()
{
    QSslConfiguration::setDefaultConfiguration(saved_);
}

EndpointStack::EndpointStack(EndpointSettings settings, ApiFailoverSettings bases, Flavor flavor)
{
    store = KeyValueStore::load(folder.filePath(QStringLiteral("preferences.json")));
    preferences = std::make_shared<AppPreferences>(store, keychain);
    devConfig = std::make_shared<DevConfig>(preferences, flavor);

    BackendClientDependencies deps;
    deps.preferences = preferences;
    deps.devConfig = devConfig;
    deps.flavor = flavor;
    // Passed by address. `time` is declared first in the class, so it is destroyed after the
    // members that use it.
    deps.scheduler = &time;
    client = std::make_shared<EndpointServerApiClient>(deps);
    api = std::make_shared<EndpointApiService>(client);
    remote = std::make_shared<EndpointRemoteDataSource>(api, settings, time);
    local = std::make_shared<EndpointLocalDataSource>(preferences);
    repository =
        std::make_shared<EndpointRepositoryImpl>(remote, local, devConfig, connectivity, settings, time, flavor);
    failover = std::make_shared<ApiFailoverService>(repository, local, remote, connectivity, std::move(bases));
}

EndpointStack::~EndpointStack()
{
    // Nothing may still run on these objects when they go.
    settle();
}

// The client keeps a pointer to the stack's clock and so must not outlive the stack.
std::unique_ptr<RestApiClient> EndpointStack::backendClient()
{
    RestApiClientSettings settings;
    settings.baseUrl = failover->productionBase();
    settings.failoverService = failover;
    settings.devConfig = devConfig;
    settings.flavor = Flavor::production;
    settings.scheduler = &time;
    return std::make_unique<RestApiClient>(std::move(settings));
}

bool EndpointStack::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero limit.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() leaves deleteLater() objects alone, so their deletion is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// False means the refresh was still running after waitUntil()'s default limit.
bool EndpointStack::settle()
{
    return waitUntil([this] { return !repository->isRefreshing(); });
}

} // namespace orlix::test
