/*
 * Trades an expired access token for a new one and lets simultaneous requests for the same token
 * share the outcome. refreshToken() joins the exchange running under that token or starts one;
 * run() reports its end through the promise, and exchange() does the reading, asking and saving.
 */
#include "data/repositories/refresh_token_repository_impl.h"

#include "data/preference/app_preferences.h"
#include "data/source/remote/refresh_token_remote_data_source.h"

namespace orlix {

RefreshTokenRepositoryImpl::RefreshTokenRepositoryImpl(std::shared_ptr<AppPreferences> preferences,
                                                       std::shared_ptr<RefreshTokenRemoteDataSource> remote)
    : preferences_(std::move(preferences)), remote_(std::move(remote))
{
}

QCoro::Task<std::optional<QString>> RefreshTokenRepositoryImpl::refreshToken(QString expiredToken)
{
    SharedFuture<Result> future = running_.value(expiredToken);
    if (!future.isValid()) {
        SharedPromise<Result> promise;
        future = promise.future();
        running_.insert(expiredToken, future);
        // The entry has to be in running_ before this call: a QCoro task starts at once, and a run
        // that ends without suspending would otherwise have its finished future inserted
        // afterwards. The shared pointer keeps the object alive until the run ends.
        run(shared_from_this(), expiredToken, promise);
    }
    co_return co_await future;
}

QCoro::Task<> RefreshTokenRepositoryImpl::run(std::shared_ptr<RefreshTokenRepositoryImpl> self, QString expiredToken,
                                              SharedPromise<Result> promise)
{
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
        result = co_await self->exchange(expiredToken);
    } catch (...) {
        // Nobody awaits run() itself, so a failure travels through the promise.
        failure = std::current_exception();
    }
    // Forget the exchange before its waiters resume, so that a waiter asking
    // again starts a fresh one.
    self->running_.remove(expiredToken);
    if (failure)
        promise.setException(failure);
    else
        promise.setValue(*result);
}

QCoro::Task<std::optional<QString>> RefreshTokenRepositoryImpl::exchange(QString expiredToken)
{
    const QString stored = co_await preferences_->_readAuthString();
    if (stored.isEmpty())
        co_return std::nullopt;
    if (stored != expiredToken) {
        // Another request may already have refreshed this very token.
        if (lastRefreshedFrom_ == expiredToken && lastRefreshedTo_ == stored)
            co_return stored;
        // Only the latest renewal is remembered: after A became B and B became C, a late request
        // with A gets nothing.
        co_return std::nullopt;
    }
    const std::optional<QString> renewed = co_await remote_->refreshToken(stored);
    if (!renewed || renewed->isEmpty())
        co_return std::nullopt;
    // A sign-out during the remote call must not be undone by saving the renewed token.
    if (co_await preferences_->_readAuthString() != stored)
        co_return std::nullopt;
    co_await preferences_->saveAccessToken(*renewed);
    lastRefreshedFrom_ = stored;
    lastRefreshedTo_ = *renewed;
    co_return renewed;
}

} // namespace orlix
