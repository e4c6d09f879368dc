#pragma once

#include "shared/async/clock.h"
#include "shared/async/scheduler.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace orlix {

class AppEventBus;

// Downloads the engine configuration from a subscription address with a plain
// GET: no headers of ours, at most five redirects and never from https to
// http, TLS errors never ignored, a body of at most 4 MiB, 20 s in all. Every attempt that reaches the network is timed
// on the bus as "GET [vpn_config]". Errors never show the address beyond its host.
class SubscriptionConfigFetcher {
public:
    static constexpr std::chrono::milliseconds kTimeout{20'000};
    static constexpr int kMaxRedirects = 5;
    // Real configurations are tens of KiB; the body is held in memory.
    static constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;

    SubscriptionConfigFetcher(AppEventBus &bus, Scheduler &scheduler, const Clock &clock);
    ~SubscriptionConfigFetcher();

    QCoro::Task<QString> fetch(QString subUrl);

private:
    void report(qint64 startedAt, std::optional<int> status, std::optional<QString> error);
    QNetworkAccessManager &network();

    AppEventBus &bus_;
    Scheduler &scheduler_;
    const Clock &clock_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace orlix
