#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orlix {

// Exchanges an expired access token for a new one.
class RefreshTokenRepository {
public:
    virtual ~RefreshTokenRepository() = default;
    // The new token, or nothing; fails with the exchange call's RemoteException.
    virtual QCoro::Task<std::optional<QString>> refreshToken(QString expiredToken) = 0;
};

} // namespace orlix
