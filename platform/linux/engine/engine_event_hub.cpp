/*
 * Offers one Qt signal per engine stream, with connectStream choosing the signal for a listener.
 * An emitted payload is queued to the thread of the listener's context object and delivered by
 * that thread's event loop, so the emitter never waits for it.
 */
#include "platform/linux/engine/engine_event_hub.h"

namespace orlix::platform {

EngineEventHub::EngineEventHub(QObject *parent) : QObject(parent) {}

QMetaObject::Connection EngineEventHub::connectStream(EngineStream stream, QObject *context,
                                                      std::function<void(const QVariant &)> listener)
{
    auto forward = [listener = std::move(listener)](const QVariant &payload) { listener(payload); };
    switch (stream) {
    case EngineStream::state:
        return connect(this, &EngineEventHub::stateEvent, context, forward, Qt::QueuedConnection);
    case EngineStream::traffic:
        return connect(this, &EngineEventHub::trafficEvent, context, forward, Qt::QueuedConnection);
    case EngineStream::alerts:
        return connect(this, &EngineEventHub::alertEvent, context, forward, Qt::QueuedConnection);
    case EngineStream::groups:
        return connect(this, &EngineEventHub::groupsEvent, context, forward, Qt::QueuedConnection);
    }
    // A stream value with no case above gets an empty connection, which tests false.
    return {};
}

} // namespace orlix::platform
