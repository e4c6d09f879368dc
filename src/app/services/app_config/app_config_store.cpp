/*
 * Holds the current remote configuration and keeps it fresh by means of a timer. A run reads or
 * fetches through the service, publishes the result and schedules the next run. The generation
 * counter ties this together: refresh() and invalidate() raise it, and a coroutine that resumes
 * under another number leaves the store's state alone. Coroutines and timer callbacks hold the
 * store through a QPointer, since it may be gone when they resume.
 */
#include "app/services/app_config/app_config_store.h"

#include "app/services/app_config/app_config_service.h"
#include "shared/async/clock.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/net/user_info.h"

#include <QPointer>

#include <algorithm>

namespace orlix {

namespace {

SharedFuture<void> completedFuture()
{
    SharedPromise<void> promise;
    promise.setValue();
    return promise.future();
}

} // namespace

AppConfigStore::AppConfigStore(std::shared_ptr<AppConfigService> service, Clock &clock, Scheduler &scheduler,
                               QObject *parent)
    : QObject(parent), service_(std::move(service)), clock_(clock), scheduler_(scheduler)
{
}

AppConfigStore::~AppConfigStore()
{
    refreshTimer_.cancel();
}

SharedFuture<void> AppConfigStore::initialize()
{
    return initialize_.run([this] { return runInitialize(); });
}

QCoro::Task<> AppConfigStore::runInitialize()
{
    QPointer<AppConfigStore> self(this);
    auto service = service_;
    // Remembered before the read, so that a cached copy arriving after a refresh or an
    // invalidate() cannot overwrite the newer state.
    const qint64 generation = generation_;
    try {
        std::optional<CachedAppConfig> cached = co_await service->readCached();
        if (self && cached && self->generation_ == generation)
            self->publish(std::move(cached));
    } catch (...) {
        // A cache that cannot be read is as good as none.
    }
    // A valid cached copy never spares the first fetch.
    if (self && self->generation_ == generation)
        co_await self->refresh();
}

SharedFuture<void> AppConfigStore::refresh()
{
    if (refreshStopped_)
        return completedFuture();
    // Callers that come while a run is under way share its future, so one request serves them all.
    if (refreshFuture_)
        return *refreshFuture_;
    refreshTimer_.cancel();
    scheduledDelay_.reset();
    const qint64 generation = ++generation_;
    SharedPromise<void> promise;
    // Stored before the run starts, because the coroutine runs at once up to its first suspension
    // and may already finish and reset this member. Set afterwards, a finished future would stay
    // here and block later refreshes. For the same reason the return below asks the promise and
    // not the member.
    refreshFuture_ = promise.future();
    runRefresh(generation, promise);
    return promise.future();
}

QCoro::Task<> AppConfigStore::runRefresh(qint64 generation, SharedPromise<void> promise)
{
    QPointer<AppConfigStore> self(this);
    auto service = service_;
    bool succeeded = false;
    bool stop = false;
    std::optional<CachedAppConfig> result;
    try {
        result = co_await service->refresh();
    } catch (const RemoteException &failure) {
        // A failure without an HTTP status counts as 0 and is retried. A 404 stops refreshing,
        // while a 503 goes to the back-off.
        const int status = failure.httpErrorCode().value_or(0);
        stop = status >= 400 && status <= 499;
    } catch (...) {
        // Connection errors, time-outs, a reply that does not decode, a cache
        // that cannot be written: a failed run, retried after the back-off.
    }
    // An outdated run changes nothing here, neither the configuration nor the failure count, the
    // stop flag or the timer.
    if (self && self->generation_ == generation) {
        if (result) {
            self->publish(std::move(result));
            self->failureCount_ = 0;
            succeeded = true;
        }
        if (stop)
            self->refreshStopped_ = true;
        self->refreshFuture_.reset();
        if (!self->refreshStopped_) {
            // A run that ends without an exception but also without a configuration, as when the
            // build number is not numeric, counts as a failure too.
            if (!succeeded)
                ++self->failureCount_;
            self->scheduleRefresh(!succeeded);
        }
    }
    // Done outside the check, so those waiting on an outdated run are released as well.
    promise.setValue();
}

void AppConfigStore::scheduleRefresh(bool failed)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    milliseconds delay = kRetryBase;
    if (failed) {
        // The wait doubles with each failure in a row: 60 s after the first, 120 s after the
        // second, 960 s after the fifth. The sixth would give 1920 s and is cut to 1800 s. The
        // clamp keeps the shift small however high the count goes.
        const int exponent = std::clamp(failureCount_ - 1, 0, 6);
        delay = std::min<milliseconds>(kRetryBase * (1 << exponent), kRetryMax);
    } else if (cachedConfig_) {
        // Never sooner than the retry base: a logs override that the backend
        // keeps a moment ahead would otherwise have it asked again at once.
        const qint64 untilEnd = clock_.nowUtc().msecsTo(cachedConfig_->validUntil());
        // With 10 s left the wait is still 60 s, and with an hour left it is the hour. A copy that
        // has already run out keeps the 60 s set above.
        if (untilEnd > 0)
            delay = std::max(milliseconds(untilEnd), milliseconds(kRetryBase));
    }
    // A time to live from the backend can be longer than a timer holds.
    delay = Scheduler::clamp(delay);
    refreshTimer_.cancel();
    scheduledDelay_ = delay;
    QPointer<AppConfigStore> self(this);
    refreshTimer_ = scheduler_.singleShot(delay, [self] {
        if (self) {
            self->scheduledDelay_.reset();
            self->refresh();
        }
    });
}

QCoro::Task<> AppConfigStore::refreshOnResume()
{
    QPointer<AppConfigStore> self(this);
    co_await initialize();
    // The store may have been destroyed during the wait, so members are reached through the
    // guarded pointer from here on.
    if (!self)
        co_return;
    const auto &cached = self->cachedConfig_;
    if (!cached || cached->isExpired(self->clock_.nowUtc()))
        co_await self->refresh();
}

void AppConfigStore::invalidate()
{
    // A running request is not cancelled; the raised number makes its result count for nothing.
    ++generation_;
    refreshStopped_ = false;
    failureCount_ = 0;
    refreshTimer_.cancel();
    refreshTimer_ = {};
    scheduledDelay_.reset();
    refreshFuture_.reset();
    publish(std::nullopt);
}

std::optional<QUrl> AppConfigStore::externalLink(LinkSelector selector, const QString &fallback) const
{
    std::optional<QString> candidate = fallback;
    // The fallback serves only while there is no configuration. One that leaves this link out
    // gives no link at all.
    if (cachedConfig_)
        candidate = cachedConfig_->config.links.*selector;
    if (!candidate)
        return std::nullopt;
    const QUrl url(*candidate, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || carriesUserInfo(url))
        return std::nullopt;
    return url;
}

std::optional<std::chrono::milliseconds> AppConfigStore::scheduledDelay() const
{
    return refreshTimer_.isActive() ? scheduledDelay_ : std::nullopt;
}

void AppConfigStore::publish(std::optional<CachedAppConfig> config)
{
    // Assigned before the signal, so listeners that read cachedConfig() see the new value.
    cachedConfig_ = std::move(config);
    Q_EMIT cachedConfigChanged();
}

} // namespace orlix
