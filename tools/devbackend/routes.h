#pragma once

#include <QString>

#include <string>

class QCommandLineParser;

namespace orlix::devbackend {

class BackendState;
class DevBackendServer;

// Every API path sits under this prefix; the test-only control routes do not.
inline const QString kApiPrefix = QStringLiteral("/api");

// One function per area of the API; each adds its routes.
void addServiceRoutes(DevBackendServer &server);
void addControlRoutes(DevBackendServer &server, BackendState &state);
void addAuthRoutes(DevBackendServer &server, BackendState &state);
// How much demo data each account starts with: days of connection history
// (two connections a day) and partner coupons; and the address the account
// is seen from.
struct AccountDemoSizes {
    int historyDays = 20;
    int coupons = 1;
    std::string userIp = "203.0.113.7";
};
void addAccountRoutes(DevBackendServer &server, BackendState &state, AccountDemoSizes sizes);
void addRegistrationRoutes(DevBackendServer &server, BackendState &state);
void addMainRoutes(DevBackendServer &server);
void addCatalogRoutes(DevBackendServer &server);
// The remote application configuration and the client-log upload, both
// scriptable by tests through "/__control/app_config" and "/__control/app_logs".
void addDiagnosticsRoutes(DevBackendServer &server, BackendState &state);
// The VPN calls, and the engine configurations their subscription addresses
// name, over a catalogue with that many free servers in France.
inline constexpr int kDefaultFrenchServers = 230; // the free list spans three pages of 100
inline constexpr int kMostFrenchServers = 20000;
void addVpnRoutes(DevBackendServer &server, BackendState &state, int frenchServers);

// The signed endpoint manifest at "/endpoints.json", signed at start with the
// key file the options name; nothing is served without one. False, with the
// reason, when the options cannot be used.
void addManifestOptions(QCommandLineParser &parser);
bool addManifestRoutes(DevBackendServer &server, const QCommandLineParser &parser, QString *problem);

} // namespace orlix::devbackend
