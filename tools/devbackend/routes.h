#pragma once

#include <QString>

namespace orlix::devbackend {

class BackendState;
class DevBackendServer;

// Every API path sits under this prefix; the test-only control routes do not.
inline const QString kApiPrefix = QStringLiteral("/api");

// One function per area of the API; each adds its routes.
void addServiceRoutes(DevBackendServer &server);
void addControlRoutes(DevBackendServer &server, BackendState &state);
void addAuthRoutes(DevBackendServer &server, BackendState &state);
void addAccountRoutes(DevBackendServer &server, BackendState &state);

} // namespace orlix::devbackend
