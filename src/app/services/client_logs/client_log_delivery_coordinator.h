#pragma once

#include "app/main/app_lifecycle_state.h"
#include "domain/entity/client_log_model.h"
#include "shared/async/scheduler.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace orlix {

class AppConfigStore;
class ClientLogService;

// Decides when the buffer is uploaded: at the first configuration that
// enables client logs, every flush interval, when the buffer passes the
// threshold (once until the latch clears), and on return to the foreground.
class ClientLogDeliveryCoordinator : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultThreshold = 200;

    ClientLogDeliveryCoordinator(std::shared_ptr<ClientLogService> service, std::shared_ptr<AppConfigStore> configStore,
                                 Scheduler &scheduler, qint64 threshold = kDefaultThreshold, QObject *parent = nullptr);
    // The periodic upload dies with the coordinator.
    ~ClientLogDeliveryCoordinator() override;

    // Once: listens to saved records and to the configuration.
    void start();
    void onLifecycleChanged(app::AppLifecycleState state);

    bool isEnabled() const { return enabled_; }
    qint64 threshold() const { return threshold_; }
    std::optional<qint64> timerIntervalSec() const { return timerIntervalSec_; }
    bool isThresholdLatched() const { return thresholdLatch_; }

private:
    void applyPolicy();
    void checkThreshold();
    void upload(ClientLogSendReason reason);
    QCoro::Task<> runThresholdCheck();
    QCoro::Task<> runUpload(ClientLogSendReason reason);

    std::shared_ptr<ClientLogService> service_;
    std::shared_ptr<AppConfigStore> configStore_;
    Scheduler &scheduler_;
    TimerHandle timer_;
    std::optional<qint64> timerIntervalSec_;
    qint64 threshold_;
    bool enabled_ = false;
    bool wasInBackground_ = false;
    bool thresholdLatch_ = false;
    bool started_ = false;
    bool launchPending_ = true;
};

} // namespace orlix
