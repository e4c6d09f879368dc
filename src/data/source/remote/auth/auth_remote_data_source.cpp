/*
 * Runs sign-in, registration and password reset as private coroutines that throw on failure, and
 * passes each through remoteResultOf so that callers get a RemoteResult. What must outlast a call
 * goes into the preferences: an approved login writes the token and then the user name,
 * registration writes just the name, and logout clears the current user's data. The signed-in
 * check goes through a shared flight and turns a failed read into false.
 */
#include "data/source/remote/auth/auth_remote_data_source.h"

#include "data/client/http/http_headers.h"
#include "data/mapper/auth_response_data_mapper.h"
#include "data/preference/app_preferences.h"
#include "data/source/remote/auth/auth_api_service.h"
#include "data/source/remote/remote_call.h"
#include "shared/log/log.h"

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("AuthRemoteDataSource");

} // namespace

AuthRemoteDataSource::AuthRemoteDataSource(std::shared_ptr<AuthApiService> api,
                                           std::shared_ptr<AppPreferences> preferences)
    : api_(std::move(api)), preferences_(std::move(preferences))
{
}

QCoro::Task<RemoteResult<bool>> AuthRemoteDataSource::login(QString username, QString password)
{
    co_return co_await remoteResultOf(signIn(std::move(username), std::move(password)));
}

QCoro::Task<RemoteResult<bool>> AuthRemoteDataSource::registration(QString username, QString password,
                                                                   QString inviteCode)
{
    co_return co_await remoteResultOf(signUp(std::move(username), std::move(password), std::move(inviteCode)));
}

QCoro::Task<RemoteResult<bool>> AuthRemoteDataSource::forgetPassword(QString username)
{
    co_return co_await remoteResultOf(resetPassword(std::move(username)));
}

QCoro::Task<bool> AuthRemoteDataSource::signIn(QString username, QString password)
{
    // The user name is passed as a copy, not moved, because it is needed again once the reply is
    // in.
    const AuthResponseModel reply = AuthResponseDataMapper::toModel(co_await api_->login(username, password));
    // Not approved is an answer, not a failure: the result holds false, and the token check below
    // is skipped, so such a reply may come without a token.
    if (!reply.isApproved)
        co_return false;
    // The token goes into every later request's header: one that could end
    // the header line is refused here, where it arrives.
    if (reply.accessToken.isEmpty() || !isSafeHeaderText(reply.accessToken))
        throw RemoteException::invalidResponse();
    if (!co_await preferences_->saveAccessToken(reply.accessToken)) {
        // Reporting success now would leave the previous token (if any) in
        // charge of this account's requests.
        throw RemoteException(RemoteExceptionKind::unknown, std::nullopt, std::nullopt,
                              ErrorObject::fromText(QStringLiteral("The access token could not be stored")));
    }
    // The name is written only after the token is stored; a throw above leaves the earlier name in
    // place, so the two do not drift apart that way.
    co_await preferences_->saveUsername(username);
    co_await preferences_->removeSavedPassword();
    co_return true;
}

QCoro::Task<bool> AuthRemoteDataSource::signUp(QString username, QString password, QString inviteCode)
{
    // A refused registration throws here and skips both preference steps, so the remembered name
    // stays as it was.
    co_await api_->registration(username, std::move(password), std::move(inviteCode));
    co_await preferences_->saveUsername(username);
    co_await preferences_->removeSavedPassword();
    co_return true;
}

QCoro::Task<bool> AuthRemoteDataSource::resetPassword(QString username)
{
    co_await api_->forgotPassword(std::move(username));
    // Reaching this line is the success: a failed request has already thrown out of the await.
    co_return true;
}

QCoro::Task<> AuthRemoteDataSource::requestLogout()
{
    co_await preferences_->clearCurrentUserData();
}

QCoro::Task<bool> AuthRemoteDataSource::fetchIsAuth()
{
    // The lambda holds a bare this, so the object has to stay alive until the shared check has
    // ended.
    co_return co_await authCheck_.run([this] { return checkAuth(); });
}

QCoro::Task<bool> AuthRemoteDataSource::checkAuth()
{
    try {
        // The await has to stand inside the try block: that way a throw from readAccessToken, or
        // from an override of it, lands in the handlers, which log it and fall through to false.
        co_return !(co_await readAccessToken()).isEmpty();
    } catch (const std::exception &failure) {
        Log::w(QStringLiteral("The stored sign-in could not be read: %1").arg(QString::fromUtf8(failure.what())),
               kLogName);
    } catch (...) {
        Log::w(QStringLiteral("The stored sign-in could not be read"), kLogName);
    }
    co_return false;
}

QCoro::Task<QString> AuthRemoteDataSource::readAccessToken()
{
    co_return co_await preferences_->_readAuthString();
}

std::optional<QString> AuthRemoteDataSource::fetchUsername() const
{
    std::optional<QString> name = preferences_->username();
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

QCoro::Task<bool> AuthRemoteDataSource::saveSpParam(QString key, QString value)
{
    co_return co_await preferences_->saveSpParam(key, value);
}

QCoro::Task<QString> AuthRemoteDataSource::fetchSpParam(QString key)
{
    co_return preferences_->fetchSpParam(key);
}

} // namespace orlix
