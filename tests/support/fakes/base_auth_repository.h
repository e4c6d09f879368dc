/*
 * Gives a test's fake a complete auth repository in which each method reports a test failure until
 * it is overridden. The methods that return a task use the coroutine helper unscripted, and the
 * one plain method uses unscriptedValue; both record the interface method's name and then return a
 * harmless result.
 */
#pragma once

#include "domain/repositories/auth_repository.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseAuthRepository : public AuthRepository {
public:
    QCoro::Task<RemoteResult<bool>> requestLogin(QString, QString) override
    {
        return unscripted<RemoteResult<bool>>("AuthRepository::requestLogin");
    }
    QCoro::Task<RemoteResult<bool>> requestRegistration(QString, QString, QString) override
    {
        return unscripted<RemoteResult<bool>>("AuthRepository::requestRegistration");
    }
    QCoro::Task<RemoteResult<bool>> forgotPassword(QString) override
    {
        return unscripted<RemoteResult<bool>>("AuthRepository::forgotPassword");
    }
    QCoro::Task<RemoteResult<bool>> requestLogout() override
    {
        return unscripted<RemoteResult<bool>>("AuthRepository::requestLogout");
    }
    QCoro::Task<bool> fetchIsAuth() override { return unscripted<bool>("AuthRepository::fetchIsAuth"); }
    // Returns std::nullopt directly, with no task to await.
    std::optional<QString> fetchUsername() override
    {
        return unscriptedValue<std::optional<QString>>("AuthRepository::fetchUsername");
    }
    QCoro::Task<bool> saveSpParam(QString, QString) override { return unscripted<bool>("AuthRepository::saveSpParam"); }
    // The awaited text is an empty QString, since the result is not a RemoteResult and falls back
    // to T{}.
    QCoro::Task<QString> fetchSpParam(QString) override { return unscripted<QString>("AuthRepository::fetchSpParam"); }
};

} // namespace orlix::test
