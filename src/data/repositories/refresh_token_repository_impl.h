#pragma once

#include "domain/repositories/refresh_token_repository.h"
#include "shared/async/shared_future.h"

#include <QHash>

#include <memory>

namespace orlix {

class AppPreferences;
class RefreshTokenRemoteDataSource;

// One exchange per expired token at a time, however many requests ask; the
// stored token is re-read after every wait, because a sign-in or sign-out may
// have replaced it meanwhile.
class RefreshTokenRepositoryImpl final : public RefreshTokenRepository,
                                         public std::enable_shared_from_this<RefreshTokenRepositoryImpl> {
public:
    RefreshTokenRepositoryImpl(std::shared_ptr<AppPreferences> preferences,
                               std::shared_ptr<RefreshTokenRemoteDataSource> remote);

    QCoro::Task<std::optional<QString>> refreshToken(QString expiredToken) override;

    const std::optional<QString> &lastRefreshedFrom() const { return lastRefreshedFrom_; }
    const std::optional<QString> &lastRefreshedTo() const { return lastRefreshedTo_; }

private:
    using Result = std::optional<QString>;
    QCoro::Task<Result> exchange(QString expiredToken);
    static QCoro::Task<> run(std::shared_ptr<RefreshTokenRepositoryImpl> self, QString expiredToken,
                             SharedPromise<Result> promise);

    std::shared_ptr<AppPreferences> preferences_;
    std::shared_ptr<RefreshTokenRemoteDataSource> remote_;
    QHash<QString, SharedFuture<Result>> running_;
    std::optional<QString> lastRefreshedFrom_;
    std::optional<QString> lastRefreshedTo_;
};

} // namespace orlix
