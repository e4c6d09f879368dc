#pragma once

#include "data/model/auth_response_data.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

class RestApiClient;

// The sign-in area's backend calls, on AuthAppServerApiClient. Each throws
// the client's RemoteException.
class AuthApiService {
public:
    explicit AuthApiService(std::shared_ptr<RestApiClient> client);

    // POST "/auth/login" {"username", "password"}. A reply that is not a JSON
    // object (an empty or null body included) is unreadable: invalidResponse.
    QCoro::Task<AuthResponseData> login(QString username, QString password);
    // POST "/account" {"username", "password"[, "invite_link"]}; the reply is ignored.
    QCoro::Task<> registration(QString username, QString password, QString inviteCode);
    // POST "/auth/reset_password" {"username"}; the reply is ignored.
    QCoro::Task<> forgotPassword(QString username);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
