/*
 * Turns route changes into screen records of the client log. After setup hooks a listener and
 * handles the present route, each change is checked against a fixed set of paths. A listed path
 * that differs from the last one goes to the log service together with its predecessor; an
 * unlisted or absent one clears the remembered screen here and in the service.
 */
#include "app/services/client_logs/client_screen_log_tracker.h"

#include "app/services/client_logs/client_log_service.h"

namespace orlix {

const QSet<QString> &ClientScreenLogConstants::routes()
{
    // Lookup compares the whole string, so a path with a trailing slash or an added parameter
    // counts as unlisted.
    static const QSet<QString> paths{
        QStringLiteral("/splash"),
        QStringLiteral("/auth"),
        QStringLiteral("/registration"),
        QStringLiteral("/forgot_password"),
        QStringLiteral("/mail_confirmation"),
        QStringLiteral("/greeting"),
        QStringLiteral("/agreement"),
        QStringLiteral("/notif_permit"),
        QStringLiteral("/force_update"),
        QStringLiteral("/home"),
        QStringLiteral("/servers"),
        QStringLiteral("/settings"),
        QStringLiteral("/personal_settings"),
        QStringLiteral("/settings_route"),
        QStringLiteral("/faq"),
        QStringLiteral("/contact"),
        QStringLiteral("/about_us"),
        QStringLiteral("/app_logs"),
        QStringLiteral("/v2ray_logs"),
        QStringLiteral("/developer_settings"),
        QStringLiteral("/account"),
        QStringLiteral("/refferals"),
        QStringLiteral("/connection_history"),
        QStringLiteral("/connection_history_period"),
        QStringLiteral("/device_sessions"),
        QStringLiteral("/language_change"),
        QStringLiteral("/recovery_password"),
        QStringLiteral("/support"),
        QStringLiteral("/create_ticket"),
        QStringLiteral("/ticket_chat"),
        QStringLiteral("/selecte_option_create_ticket"),
    };
    return paths;
}

ClientScreenLogTracker::ClientScreenLogTracker(std::shared_ptr<ScreenRouteSource> router,
                                               std::shared_ptr<ClientLogService> service)
    : router_(std::move(router)), service_(std::move(service))
{
}

void ClientScreenLogTracker::initialize()
{
    if (started_)
        return;
    // Set before listening, so a second call can't add another listener and log each visit twice.
    started_ = true;
    router_->listenChanges(&context_, [this] { onRouteChanged(); });
    onRouteChanged();
}

void ClientScreenLogTracker::onRouteChanged()
{
    const std::optional<QString> path = router_->currentRoutePath();
    if (!path || !ClientScreenLogConstants::routes().contains(*path)) {
        // Off the list: the next listed screen is logged without "from".
        lastScreen_.reset();
        service_->setCurrentScreen(std::nullopt);
        return;
    }
    // Every listed path begins with a slash, which is cut off here: "/home" is logged as "home".
    const QString screen = path->mid(1);
    // A change that leaves the same path on top is not a new visit. Going from "/home" to
    // "/servers" logs "servers" with "home" as its origin; a further change still showing
    // "/servers" logs nothing.
    if (lastScreen_ == screen)
        return;
    const std::optional<QString> from = lastScreen_;
    lastScreen_ = screen;
    service_->setCurrentScreen(screen);
    service_->logScreen(screen, from);
}

} // namespace orlix
