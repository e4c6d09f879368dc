#pragma once

#include "data/client/rest/rest_api_client.h"
#include "data/endpoints/endpoint_settings.h"
#include "platform/api/connectivity.h"
#include "shared/config/flavor.h"
#include "support/fake_keychain.h"
#include "support/manual_time.h"

#include <QSslConfiguration>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace orlix {
class AppPreferences;
class ApiFailoverService;
class DevConfig;
class EndpointApiService;
class EndpointLocalDataSource;
class EndpointRemoteDataSource;
class EndpointRepositoryImpl;
class EndpointServerApiClient;
class KeyValueStore;
} // namespace orlix

namespace orlix::test {

// Connectivity as a test sets it: a fixed answer, or a failing check.
class FakeConnectivity final : public platform::Connectivity {
public:
    QFuture<QList<platform::ConnectivityResult>> checkConnectivity() override;

    QList<platform::ConnectivityResult> results{platform::ConnectivityResult::wifi};
    bool failing = false;
    int calls = 0;
};

class TlsFixture;

// While it lives, TLS connections of the process trust the fixture's
// certificate too (https origins and mirrors on loopback).
class TrustedTls {
public:
    explicit TrustedTls(const TlsFixture &fixture);
    ~TrustedTls();
    TrustedTls(const TrustedTls &) = delete;
    TrustedTls &operator=(const TrustedTls &) = delete;

private:
    QSslConfiguration saved_;
};

// The catalogue and the failover made of their real parts, over preferences
// in a temporary folder and the endpoint client on virtual time.
class EndpointStack {
public:
    EndpointStack(EndpointSettings settings, ApiFailoverSettings bases, Flavor flavor = Flavor::production);
    ~EndpointStack();

    // A backend client as the application makes them: on the production base,
    // with the failover's interceptor when the failover takes part.
    std::unique_ptr<RestApiClient> backendClient();

    // Lets the event loop run until `done` holds or `limit` (real time) passed.
    static bool waitUntil(const std::function<bool()> &done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for a refresh started in the background to end.
    bool settle();

    ManualTime time;
    QTemporaryDir folder;
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<DevConfig> devConfig;
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<EndpointServerApiClient> client;
    std::shared_ptr<EndpointApiService> api;
    std::shared_ptr<EndpointRemoteDataSource> remote;
    std::shared_ptr<EndpointLocalDataSource> local;
    std::shared_ptr<EndpointRepositoryImpl> repository;
    std::shared_ptr<ApiFailoverService> failover;
};

} // namespace orlix::test
