#pragma once

#include "shared/record/remote_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orlix {

// The account's sign-in side.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // Whether the account is approved; an approved sign-in is remembered.
    virtual QCoro::Task<RemoteResult<bool>> requestLogin(QString username, QString password) = 0;
    virtual QCoro::Task<RemoteResult<bool>> requestRegistration(QString username, QString password,
                                                                QString inviteCode) = 0;
    virtual QCoro::Task<RemoteResult<bool>> forgotPassword(QString username) = 0;
    // Wipes the signed-in user's data on this device; always true.
    virtual QCoro::Task<RemoteResult<bool>> requestLogout() = 0;
    // Whether an access token is stored; never fails.
    virtual QCoro::Task<bool> fetchIsAuth() = 0;
    // The remembered user name, or nothing when none or an empty one is stored.
    virtual std::optional<QString> fetchUsername() = 0;
    virtual QCoro::Task<bool> saveSpParam(QString key, QString value) = 0;
    // The empty text when nothing is stored under the key.
    virtual QCoro::Task<QString> fetchSpParam(QString key) = 0;
};

} // namespace orlix
