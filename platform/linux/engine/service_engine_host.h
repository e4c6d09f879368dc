#pragma once

#include "platform/api/engine_channel.h"
#include "platform/linux/engine/engine_event_hub.h"
#include "platform/linux/engine/engine_stop_now.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QPromise>

#include <chrono>
#include <memory>

namespace orlix::platform {

// The engine as the system's engine service runs it (orlixvpn-engine on the
// system bus): every call goes to the service, which starts sing-box as root
// once polkit allows this user, and keeps the engine for the user who started
// it. Refusals come back as PlatformErrors by their code: the service's own
// (polkit's refusal, another user's engine, a refused configuration, no
// sing-box), and ENGINE_SERVICE_MISSING when the service is not installed.
class ServiceEngineHost final : public EngineEventHub, public EngineChannel {
    Q_OBJECT

public:
    explicit ServiceEngineHost(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments = {}) override;
    QMetaObject::Connection listen(EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener) override;

    // The owner's end for an end without the event loop: the service is told
    // to stop the engine now rather than keep it for a return.
    std::shared_ptr<EngineStopNow> stopNowHandle() const { return stopNow_; }

    // Events larger than this are dropped, not decoded.
    static constexpr qsizetype kMaxEventBytes = 4 * 1024 * 1024;

private Q_SLOTS:
    void onStateChanged(int state);
    void onTraffic(const QString &json);
    void onAlert(const QString &text);
    void onGroups(const QString &json);

private:
    QCoro::Task<> answer(std::shared_ptr<QPromise<QVariant>> promise, QString method, QVariant arguments);
    QCoro::Task<QVariant> handle(QString method, QVariantMap arguments);
    QCoro::Task<QDBusMessage> call(QString member, QVariantList arguments, std::chrono::milliseconds timeout);
    QCoro::Task<> reattach();

    QDBusConnection bus_;
    QDBusServiceWatcher serviceWatch_;
    bool attached_ = false;
    std::shared_ptr<EngineServiceStopNow> stopNow_;
};

} // namespace orlix::platform
