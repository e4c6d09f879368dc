#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orlix {

class RestApiClient;

// The token exchange call: POST "/auth/refresh" {"token": …} → {"token": …}.
class RefreshTokenRemoteDataSource {
public:
    explicit RefreshTokenRemoteDataSource(std::shared_ptr<RestApiClient> client);
    virtual ~RefreshTokenRemoteDataSource() = default;

    // The new token (nothing when the reply has none); throws the client's
    // RemoteException.
    virtual QCoro::Task<std::optional<QString>> refreshToken(QString token);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
