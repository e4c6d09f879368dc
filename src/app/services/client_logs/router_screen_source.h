#pragma once

#include "app/services/client_logs/client_screen_log_tracker.h"

#include <QPointer>

namespace orlix::app {

class Router;

// The window's router as the screen tracker sees it: the top page's route,
// none while the routing-error page is up.
class RouterScreenSource final : public ScreenRouteSource {
public:
    explicit RouterScreenSource(Router *router) : router_(router) {}

    std::optional<QString> currentRoutePath() const override;
    QMetaObject::Connection listenChanges(QObject *context, std::function<void()> listener) override;

private:
    QPointer<Router> router_;
};

} // namespace orlix::app
