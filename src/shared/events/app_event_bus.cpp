#include "shared/events/app_event_bus.h"

namespace orlix {

AppEventBus::AppEventBus(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<AppEvent>();
}

void AppEventBus::emit(const AppEvent &event)
{
    Q_EMIT published(event);
}

QMetaObject::Connection AppEventBus::listen(QObject *context, std::function<void(const AppEvent &)> listener)
{
    // A queued connection posts one copy per listener at emit time, which is
    // exactly "every listener subscribed at that moment, later, in order".
    return connect(
        this, &AppEventBus::published, context,
        [listener = std::move(listener)](const AppEvent &event) { listener(event); }, Qt::QueuedConnection);
}

} // namespace orlix
