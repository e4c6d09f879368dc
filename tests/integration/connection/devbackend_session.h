#pragma once

#include "data/client/rest/backend_clients.h"
#include "data/repositories/auth_repository_impl.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

class AppPreferences;

namespace test {

// A devbackend with an account signed in: the client dependencies point at
// it, and the auth repository holds the session's token.
struct DevBackendSession {
    std::shared_ptr<AppPreferences> preferences;
    BackendClientDependencies deps;
    std::shared_ptr<AuthRepositoryImpl> auth;
};

// Starts the devbackend in `process` with one account (`user`, `password`),
// keeps preferences in `preferencesFile`, and signs the account in. Nothing,
// after a test failure that says why, when any step fails.
std::optional<DevBackendSession> openDevBackendSession(QProcess &process, const QString &user, const QString &password,
                                                       const QString &preferencesFile, QNetworkAccessManager &network,
                                                       Scheduler &time);

} // namespace test
} // namespace orlix
