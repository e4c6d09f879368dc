#pragma once

#include "shared/async/single_flight.h"
#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

class AppPreferences;
class AuthApiService;

// Sign-in, registration, password reset, the local sign-out, whether a user
// is signed in, the remembered user name and plain text preferences.
class AuthRemoteDataSource {
public:
    AuthRemoteDataSource(std::shared_ptr<AuthApiService> api, std::shared_ptr<AppPreferences> preferences);
    virtual ~AuthRemoteDataSource() = default;
    AuthRemoteDataSource(const AuthRemoteDataSource &) = delete;
    AuthRemoteDataSource &operator=(const AuthRemoteDataSource &) = delete;

    // Whether the account is approved. Only an approved reply stores
    // anything: the token (encrypted), then the user name, then the legacy
    // password goes. The refresh token is never stored. A reply that approves
    // without a token is unreadable (invalidResponse) and stores nothing, so
    // an earlier account's token can never pass for this one's.
    QCoro::Task<RemoteResult<bool>> login(QString username, QString password);
    // True; stores the user name (no token) and removes the legacy password.
    QCoro::Task<RemoteResult<bool>> registration(QString username, QString password, QString inviteCode);
    // True; stores nothing.
    QCoro::Task<RemoteResult<bool>> forgetPassword(QString username);
    // The sign-out wipe; no backend call.
    QCoro::Task<> requestLogout();
    // Whether a non-empty token is stored. Callers that overlap share one
    // read; the next call after it ends reads again. Never fails: a token
    // that cannot be read counts as none.
    QCoro::Task<bool> fetchIsAuth();
    // The stored user name when it is not empty.
    std::optional<QString> fetchUsername() const;
    QCoro::Task<bool> saveSpParam(QString key, QString value);
    // The empty text when nothing is stored under the key.
    QCoro::Task<QString> fetchSpParam(QString key);

protected:
    // The stored token, empty when there is none; may throw when the
    // keychain cannot be reached.
    virtual QCoro::Task<QString> readAccessToken();

private:
    QCoro::Task<bool> signIn(QString username, QString password);
    QCoro::Task<bool> signUp(QString username, QString password, QString inviteCode);
    QCoro::Task<bool> resetPassword(QString username);
    QCoro::Task<bool> checkAuth();

    std::shared_ptr<AuthApiService> api_;
    std::shared_ptr<AppPreferences> preferences_;
    SingleFlight<bool> authCheck_;
};

} // namespace orlix
