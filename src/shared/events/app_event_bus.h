#pragma once

#include "shared/events/app_event.h"

#include <QObject>

#include <functional>

namespace orlix {

// The application's one broadcast channel. emit() returns at once; every
// listener subscribed at that moment receives the event in a later turn of the
// event loop, in emission order. Nothing is buffered or replayed: an event
// emitted while nobody listens is lost.
class AppEventBus : public QObject {
    Q_OBJECT

public:
    explicit AppEventBus(QObject *parent = nullptr);

    void emit(const AppEvent &event);

    // The stream: the listener runs until `context` is destroyed or the
    // returned connection is disconnected.
    QMetaObject::Connection listen(QObject *context, std::function<void(const AppEvent &)> listener);

Q_SIGNALS:
    void published(const orlix::AppEvent &event);
};

} // namespace orlix
