/*
 * Passes account requests and stored parameters on to the remote data source. Except for
 * requestLogout, the methods are not coroutines: they return the source's own task or value, so
 * its results and exceptions reach the caller unchanged. requestLogout waits for the source
 * itself, because it has to catch what is thrown.
 */
#include "data/repositories/auth_repository_impl.h"

#include "data/source/remote/auth/auth_remote_data_source.h"
#include "shared/log/log.h"

namespace orlix {

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote) : remote_(std::move(remote)) {}

QCoro::Task<RemoteResult<bool>> AuthRepositoryImpl::requestLogin(QString username, QString password)
{
    // The strings arrive by value and are moved on, so the task does not depend on the caller's
    // variables.
    return remote_->login(std::move(username), std::move(password));
}

QCoro::Task<RemoteResult<bool>> AuthRepositoryImpl::requestRegistration(QString username, QString password,
                                                                        QString inviteCode)
{
    return remote_->registration(std::move(username), std::move(password), std::move(inviteCode));
}

QCoro::Task<RemoteResult<bool>> AuthRepositoryImpl::forgotPassword(QString username)
{
    return remote_->forgetPassword(std::move(username));
}

QCoro::Task<RemoteResult<bool>> AuthRepositoryImpl::requestLogout()
{
    // The wipe reports its own failures; signing out never fails for the user.
    try {
        // The outcome is not looked at; a standard exception is logged as a warning, and the
        // caller gets true either way.
        co_await remote_->requestLogout();
    } catch (const std::exception &failure) {
        Log::w(QStringLiteral("Sign-out: %1").arg(QString::fromUtf8(failure.what())),
               QStringLiteral("AuthRepositoryImpl"));
    }
    co_return true;
}

QCoro::Task<bool> AuthRepositoryImpl::fetchIsAuth()
{
    return remote_->fetchIsAuth();
}

std::optional<QString> AuthRepositoryImpl::fetchUsername()
{
    return remote_->fetchUsername();
}

QCoro::Task<bool> AuthRepositoryImpl::saveSpParam(QString key, QString value)
{
    return remote_->saveSpParam(std::move(key), std::move(value));
}

QCoro::Task<QString> AuthRepositoryImpl::fetchSpParam(QString key)
{
    return remote_->fetchSpParam(std::move(key));
}

} // namespace orlix
