#pragma once

#include "platform/api/engine_channel.h"

#include <QObject>
#include <QVariant>

#include <functional>

namespace orlix::platform {

// The four event streams of an engine host as Qt signals. Hosts emit on it;
// listeners are always connected queued, so none runs inside the host.
class EngineEventHub : public QObject {
    Q_OBJECT

public:
    explicit EngineEventHub(QObject *parent = nullptr);

    QMetaObject::Connection connectStream(EngineStream stream, QObject *context,
                                          std::function<void(const QVariant &)> listener);

Q_SIGNALS:
    void stateEvent(const QVariant &state);
    void trafficEvent(const QVariant &traffic);
    void alertEvent(const QVariant &alert);
    void groupsEvent(const QVariant &groups);
};

} // namespace orlix::platform
