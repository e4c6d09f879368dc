#pragma once

#include "data/client/rest/rest_api_client.h"

#include <memory>

namespace orlix {

class AppPreferences;
class HttpDiagnosticSink;
class RefreshTokenRepository;

// What the backend clients are made from. Each client makes fresh interceptors
// of its own from these; only the refresh repository is shared.
struct BackendClientDependencies {
    std::shared_ptr<AppPreferences> preferences;
    std::shared_ptr<RefreshTokenRepository> refreshTokens;
    std::shared_ptr<HttpDiagnosticSink> diagnosticSink;
    std::shared_ptr<ApiFailover> failover;
    std::shared_ptr<DevConfig> devConfig;
    Flavor flavor = currentFlavor();
    QString apiBase; // empty: the flavour's API base
    QNetworkAccessManager *network = nullptr;
    Scheduler *scheduler = nullptr;
};

// Sign-in, registration and password recovery.
class AuthAppServerApiClient final : public RestApiClient {
public:
    explicit AuthAppServerApiClient(const BackendClientDependencies &deps);
};

// Account, plans, sessions, history, invites, coupons, support, push devices.
class UserAppServerApiClient final : public RestApiClient {
public:
    explicit UserAppServerApiClient(const BackendClientDependencies &deps);
};

// Countries and FAQ.
class MainAppServerApiClient final : public RestApiClient {
public:
    explicit MainAppServerApiClient(const BackendClientDependencies &deps);
};

// The general area's client; its API service sends nothing yet.
class GeneralAppServerApiClient final : public RestApiClient {
public:
    explicit GeneralAppServerApiClient(const BackendClientDependencies &deps);
};

// Legal content.
class CatalogAppServerApiClient final : public RestApiClient {
public:
    explicit CatalogAppServerApiClient(const BackendClientDependencies &deps);
};

// The VPN calls; the only client whose calls are timed for diagnostics.
class VPNAppServerApiClient final : public RestApiClient {
public:
    explicit VPNAppServerApiClient(const BackendClientDependencies &deps);
};

// Remote application configuration and the client-log upload: 5 s time-outs
// and no token refresh, so a 401 reaches the caller.
class AppConfigServerApiClient final : public RestApiClient {
public:
    explicit AppConfigServerApiClient(const BackendClientDependencies &deps);
};

// The token exchange itself: no token interceptors, so a 401 here is a refused
// refresh and never starts another one.
class RefreshTokenAppServerApiClient final : public RestApiClient {
public:
    explicit RefreshTokenAppServerApiClient(const BackendClientDependencies &deps);
};

// Endpoint ping and manifest download: absolute addresses, 5 s time-outs, and
// no part in the application's configuration (no failover, no developer base,
// no request log).
class EndpointServerApiClient final : public RestApiClient {
public:
    explicit EndpointServerApiClient(const BackendClientDependencies &deps);
};

} // namespace orlix
