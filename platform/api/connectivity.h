#pragma once

#include <QFuture>
#include <QList>

namespace orlix::platform {

enum class ConnectivityResult { none, wifi, ethernet, mobile, vpn, other };

// The device's network links as the system reports them. A system that cannot
// tell answers `other`, so "unknown" never reads as "offline".
class Connectivity {
public:
    static constexpr const char *kPluginId = "orlix.connectivity";

    virtual ~Connectivity() = default;
    virtual QFuture<QList<ConnectivityResult>> checkConnectivity() = 0;
};

} // namespace orlix::platform
