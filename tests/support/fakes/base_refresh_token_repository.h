#pragma once

#include "domain/repositories/refresh_token_repository.h"
#include "support/fakes/unscripted.h"

namespace orlix::test {

// Every call fails the test unless the test's fake overrides it.
class BaseRefreshTokenRepository : public RefreshTokenRepository {
public:
    QCoro::Task<std::optional<QString>> refreshToken(QString) override
    {
        return unscripted<std::optional<QString>>("RefreshTokenRepository::refreshToken");
    }
};

} // namespace orlix::test
