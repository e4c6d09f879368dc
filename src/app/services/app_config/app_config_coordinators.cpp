/*
 * Ties the configuration store to two outside triggers: sign-in events from the bus and changes of
 * the backend base. Each coordinator subscribes in initialize(), not in its constructor, and then
 * only calls invalidate() and refresh() on the shared store.
 */
#include "app/services/app_config/app_config_coordinators.h"

#include "app/services/app_config/app_config_store.h"
#include "shared/events/app_event_bus.h"

namespace orlix {

AppConfigAuthCoordinator::AppConfigAuthCoordinator(std::shared_ptr<AppConfigStore> store,
                                                   std::shared_ptr<AppEventBus> bus)
    : store_(std::move(store)), bus_(std::move(bus))
{
}

void AppConfigAuthCoordinator::initialize()
{
    if (subscribed_)
        return;
    subscribed_ = true;
    AppConfigStore *store = store_.get();
    // The listener captures a bare pointer, which store_ keeps valid. context_ is declared after
    // store_ and is therefore destroyed before it.
    bus_->listen(&context_, [store](const AppEvent &event) {
        const AuthAppEvent *auth = event.auth();
        if (!auth)
            return;
        switch (auth->type) {
        case AuthEventType::login:
            // The order matters: refresh() alone would join a run begun before the sign-in, or do
            // nothing while a 4xx reply has it stopped.
            store->invalidate();
            store->refresh();
            break;
        case AuthEventType::logoutStarted:
            store->invalidate();
            break;
        case AuthEventType::logoutFinished:
            // No invalidate() is needed here, as logoutStarted has already emptied the store.
            store->refresh();
            break;
        case AuthEventType::loginStarted:
        case AuthEventType::loginFailed:
        case AuthEventType::logoutSucceeded:
        case AuthEventType::logoutFailed:
            break;
        }
    });
}

AppConfigEndpointCoordinator::AppConfigEndpointCoordinator(ChangeSubscription changes,
                                                           std::shared_ptr<AppConfigStore> store)
    : changes_(std::move(changes)), store_(std::move(store))
{
}

void AppConfigEndpointCoordinator::initialize()
{
    if (subscribed_)
        return;
    subscribed_ = true;
    AppConfigStore *store = store_.get();
    changes_(&context_, [store](const QString &) {
        // Dropping first detaches a request still running against the old base, so its reply
        // cannot be published.
        store->invalidate();
        store->refresh();
    });
}

} // namespace orlix
