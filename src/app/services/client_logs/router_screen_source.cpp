/*
 * Answers the screen tracker from a guarded router pointer, so a destroyed router yields no path
 * and an empty connection.
 */
#include "app/services/client_logs/router_screen_source.h"

#include "app/router/router.h"

namespace orlix::app {

std::optional<QString> RouterScreenSource::currentRoutePath() const
{
    // The emptiness check has to come before last(), which requires a non-empty list.
    if (!router_ || router_->stack().isEmpty() || !router_->routingError().isEmpty())
        return std::nullopt;
    return router_->stack().last().route.path;
}

QMetaObject::Connection RouterScreenSource::listenChanges(QObject *context, std::function<void()> listener)
{
    if (!router_)
        return {};
    return QObject::connect(router_.data(), &Router::changed, context, std::move(listener));
}

} // namespace orlix::app
