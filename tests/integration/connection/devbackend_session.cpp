/*
 * Starts the backend program, wires preferences, token refresh and auth against its address, and
 * signs one account in over HTTP. The order matters: the address must be known before the API
 * clients are built, and the sign-in runs last through the finished auth repository. The session
 * keeps plain pointers to the caller's network manager and scheduler, so both must outlive it.
 */
#include "integration/connection/devbackend_session.h"

#include "data/preference/app_preferences.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/auth/auth_remote_data_source.h"
#include "data/source/remote/refresh_token_remote_data_source.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "support/fake_keychain.h"
#include "support/http/devbackend_process.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

namespace orlix::test {

std::optional<DevBackendSession> openDevBackendSession(QProcess &process, const QString &user, const QString &password,
                                                       const QString &preferencesFile, QNetworkAccessManager &network,
                                                       Scheduler &time)
{
    const QString address = startDevBackend(process, QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend"),
                                            {QStringLiteral("--user"), user, QStringLiteral("--password"), password});
    if (address.isEmpty()) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return std::nullopt;
    }

    DevBackendSession session;
    // This changes the caller's own manager and stays in force after the return: a redirect answer
    // is delivered as it is, not followed.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    session.preferences =
        std::make_shared<AppPreferences>(KeyValueStore::load(preferencesFile), std::make_shared<FakeKeychain>());
    BackendClientDependencies &deps = session.deps;
    deps.preferences = session.preferences;
    deps.flavor = Flavor::production;
    deps.apiBase = address + QStringLiteral("/api");
    deps.network = &network;
    deps.scheduler = &time;
    // The refresh client is built while deps.refreshTokens is still unset; the auth client below
    // is built once it is filled.
    deps.refreshTokens = std::make_shared<RefreshTokenRepositoryImpl>(
        session.preferences,
        std::make_shared<RefreshTokenRemoteDataSource>(std::make_shared<RefreshTokenAppServerApiClient>(deps)));
    session.auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthRemoteDataSource>(
        std::make_shared<AuthApiService>(std::make_shared<AuthAppServerApiClient>(deps)), session.preferences));
    const RemoteResult<bool> signedIn =
        runSync(RequestLoginUseCase(session.auth).execute(user, password), std::chrono::seconds(10));
    // Two outcomes count as failure: an error instead of a result, and a result of false. The
    // first test guards the dereference in the second.
    if (!signedIn || !*signedIn) {
        ADD_FAILURE() << "the devbackend account did not sign in";
        return std::nullopt;
    }
    return session;
}

} // namespace orlix::test
