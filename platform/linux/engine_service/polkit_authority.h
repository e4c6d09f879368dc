#pragma once

#include "platform/linux/engine_service/engine_service_core.h"

#include <QDBusConnection>

#include <chrono>

namespace orlix::platform {

// polkit's CheckAuthorization for the engine action, the caller named by its
// bus name (polkit finds its user, session and process from the bus itself).
class PolkitAuthority final : public PermissionAuthority {
public:
    explicit PolkitAuthority(QDBusConnection bus) : bus_(std::move(bus)) {}

    QCoro::Task<PermissionAnswer> check(QString busName, bool interactive) override;

    // An authentication dialog may stay open this long.
    std::chrono::milliseconds interactiveTimeout{std::chrono::minutes(5)};
    std::chrono::milliseconds timeout{std::chrono::seconds(25)};

private:
    QDBusConnection bus_;
};

} // namespace orlix::platform
