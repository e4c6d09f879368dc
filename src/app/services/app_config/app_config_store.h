#pragma once

#include "domain/entity/app_config_model.h"
#include "shared/async/scheduler.h"
#include "shared/async/shared_future.h"
#include "shared/async/single_flight.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace orlix {

class AppConfigService;
class Clock;

// The published remote configuration. It is read from the cache at start,
// always fetched afterwards, and fetched again when it runs out, with a
// back-off after failures. A 4xx reply stops fetching until invalidate().
class AppConfigStore : public QObject {
    Q_OBJECT

public:
    using LinkSelector = std::optional<QString> AppLinksConfig::*;

    static constexpr std::chrono::seconds kRetryBase{60};
    static constexpr std::chrono::seconds kRetryMax{1800};

    AppConfigStore(std::shared_ptr<AppConfigService> service, Clock &clock, Scheduler &scheduler,
                   QObject *parent = nullptr);
    // The next refresh dies with the store.
    ~AppConfigStore() override;

    const std::optional<CachedAppConfig> &cachedConfig() const { return cachedConfig_; }

    // The cached copy, then the first refresh; runs once, every call gives
    // the same future.
    SharedFuture<void> initialize();
    // Starts a refresh or joins the running one; completed at once while
    // refreshing is stopped. Never fails: a failed refresh only schedules the
    // next one.
    SharedFuture<void> refresh();
    // After initialize: refreshes when there is no configuration or it ran out.
    QCoro::Task<> refreshOnResume();
    // Drops the configuration and every refresh state; starts nothing.
    void invalidate();

    // The configured link (or, with no configuration, the fallback) when it is
    // an https address with a host and without user information.
    std::optional<QUrl> externalLink(LinkSelector selector, const QString &fallback) const;

    // For tests: what the next refresh waits, when one is scheduled.
    std::optional<std::chrono::milliseconds> scheduledDelay() const;
    bool isRefreshStopped() const { return refreshStopped_; }
    int failureCount() const { return failureCount_; }

Q_SIGNALS:
    // Every publication, also of an equal value or of none.
    void cachedConfigChanged();

private:
    QCoro::Task<> runInitialize();
    QCoro::Task<> runRefresh(qint64 generation, SharedPromise<void> promise);
    void scheduleRefresh(bool failed);
    void publish(std::optional<CachedAppConfig> config);

    std::shared_ptr<AppConfigService> service_;
    Clock &clock_;
    Scheduler &scheduler_;
    std::optional<CachedAppConfig> cachedConfig_;
    RunOnce<void> initialize_;
    std::optional<SharedFuture<void>> refreshFuture_;
    TimerHandle refreshTimer_;
    std::optional<std::chrono::milliseconds> scheduledDelay_;
    qint64 generation_ = 0;
    int failureCount_ = 0;
    bool refreshStopped_ = false;
};

} // namespace orlix
