/*
 * Runs uploads of the client-log service from four triggers: the launch, a periodic timer, the
 * number of buffered records and the return from the background. start() connects the signals and
 * applies the cached configuration, and each later change runs applyPolicy() again. The triggers
 * end in upload(), which does nothing before start() or while logs are disabled. The latch keeps a
 * full buffer from asking for an upload at every saved record.
 */
#include "app/services/client_logs/client_log_delivery_coordinator.h"

#include "app/services/app_config/app_config_store.h"
#include "app/services/client_logs/client_log_policy.h"
#include "app/services/client_logs/client_log_service.h"

#include <QPointer>

namespace orlix {

ClientLogDeliveryCoordinator::ClientLogDeliveryCoordinator(std::shared_ptr<ClientLogService> service,
                                                           std::shared_ptr<AppConfigStore> configStore,
                                                           Scheduler &scheduler, qint64 threshold, QObject *parent)
    : QObject(parent), service_(std::move(service)), configStore_(std::move(configStore)), scheduler_(scheduler),
      threshold_(threshold)
{
}

ClientLogDeliveryCoordinator::~ClientLogDeliveryCoordinator()
{
    timer_.cancel();
}

void ClientLogDeliveryCoordinator::start()
{
    if (started_)
        return;
    started_ = true;
    connect(service_.get(), &ClientLogService::recordSaved, this, &ClientLogDeliveryCoordinator::checkThreshold);
    connect(configStore_.get(), &AppConfigStore::cachedConfigChanged, this, &ClientLogDeliveryCoordinator::applyPolicy);
    applyPolicy();
}

void ClientLogDeliveryCoordinator::applyPolicy()
{
    const auto &cached = configStore_->cachedConfig();
    if (!cached)
        return;
    const AppLogsConfig &logs = cached->config.logs;
    enabled_ = logs.enabled;
    const qint64 threshold = ClientLogPolicy::threshold(logs);
    // A latch set under the old limit says nothing about the new one, so the count must be checked
    // afresh.
    if (threshold != threshold_)
        thresholdLatch_ = false;
    threshold_ = threshold;
    const qint64 interval = ClientLogPolicy::intervalSec(logs);
    if (!enabled_) {
        timer_.cancel();
        timer_ = {};
        timerIntervalSec_.reset();
        thresholdLatch_ = false;
        return;
    }
    // A timer already running at the same interval is left alone; restarting it at each
    // configuration change would keep pushing the periodic upload back.
    if (!timer_.isActive() || timerIntervalSec_ != interval) {
        timer_.cancel();
        QPointer<ClientLogDeliveryCoordinator> self(this);
        timer_ = scheduler_.periodic(std::chrono::seconds(interval), [self] {
            if (!self)
                return;
            self->thresholdLatch_ = false;
            self->upload(ClientLogSendReason::periodic);
        });
        timerIntervalSec_ = interval;
    }
    // Stays pending through disabled configurations, so the launch upload goes out once, at the
    // first enabled one.
    if (launchPending_) {
        launchPending_ = false;
        upload(ClientLogSendReason::launch);
    } else {
        checkThreshold();
    }
}

void ClientLogDeliveryCoordinator::checkThreshold()
{
    if (enabled_ && !thresholdLatch_)
        runThresholdCheck();
}

QCoro::Task<> ClientLogDeliveryCoordinator::runThresholdCheck()
{
    QPointer<ClientLogDeliveryCoordinator> self(this);
    auto service = service_;
    qint64 count = 0;
    try {
        count = co_await service->count();
    } catch (...) {
        co_return;
    }
    // The state may have changed during the count. Two quick saves can both be counting: the first
    // to finish sets the latch and the second stops here. With a threshold of 200, a count of 199
    // stops and 200 uploads.
    if (!self || !self->enabled_ || self->thresholdLatch_ || count < self->threshold_)
        co_return;
    self->thresholdLatch_ = true;
    self->upload(ClientLogSendReason::threshold);
}

void ClientLogDeliveryCoordinator::onLifecycleChanged(app::AppLifecycleState state)
{
    using app::AppLifecycleState;
    if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused) {
        // hidden followed by paused sets the same flag, so one trip to the background gives one
        // foreground upload.
        wasInBackground_ = true;
    } else if (state == AppLifecycleState::resumed && wasInBackground_) {
        wasInBackground_ = false;
        thresholdLatch_ = false;
        upload(ClientLogSendReason::foreground);
    }
}

void ClientLogDeliveryCoordinator::upload(ClientLogSendReason reason)
{
    if (started_ && enabled_)
        runUpload(reason);
}

QCoro::Task<> ClientLogDeliveryCoordinator::runUpload(ClientLogSendReason reason)
{
    QPointer<ClientLogDeliveryCoordinator> self(this);
    auto service = service_;
    qint64 left = 0;
    try {
        co_await service->send(reason);
        left = co_await service->count();
    } catch (...) {
        // Upload failures are the next trigger's business.
        co_return;
    }
    // The latch opens again only when the upload brought the buffer below the threshold; if 200 of
    // 200 remain, it stays set until another trigger clears it.
    if (self && left < self->threshold_)
        self->thresholdLatch_ = false;
}

} // namespace orlix
