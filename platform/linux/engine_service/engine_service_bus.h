#pragma once

#include "platform/linux/engine_service/engine_service_core.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QHash>

#include <optional>

namespace orlix::platform {

// The engine service's object on the system bus: each method call is
// answered for the caller the bus daemon names (its unique name and Unix
// user), engine events go to their recipients only, as signals addressed to
// them, and a caller's disappearance from the bus reaches the rules.
//
//   Attach() -> i state                  CheckPermission() -> b
//   State() -> i                         RequestPermission() -> b (may ask for authentication)
//   CheckConfig(s config)                Start(s config)
//   Stop()                               CloseAllConnections()
//   UrlTest(s group)                     SelectOutbound(s group, s outbound)
//   ControlApi() -> (q port, s secret)
//   signals StateChanged(i), Traffic(s json), Alert(s), Groups(s json)
//
// A refusal is a D-Bus error named org.orlixvpn.Engine.Error.<CODE>.
class EngineServiceBus final : public QDBusVirtualObject {
    Q_OBJECT

public:
    EngineServiceBus(EngineServiceCore &core, QDBusConnection bus, QObject *parent = nullptr);

    // Registers the object; the bus name is the program's to claim afterwards.
    bool registerObject();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QCoro::Task<> answer(QDBusMessage message);
    QCoro::Task<QDBusMessage> dispatch(QDBusMessage message, EngineCaller caller);
    QCoro::Task<std::optional<unsigned>> uidOf(QString busName);
    QCoro::Task<> watch(QString busName);
    void deliver(const QStringList &busNames, EngineStream stream, const QVariant &payload);

    EngineServiceCore &core_;
    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    QHash<QString, unsigned> uids_; // unique names are never given out twice
};

} // namespace orlix::platform
