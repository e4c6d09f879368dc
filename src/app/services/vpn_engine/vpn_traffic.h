#pragma once

#include <QString>

namespace orlix {

// A status snapshot of the engine as its owner sees it.
struct VpnTraffic {
    static inline const QString disconnected = QStringLiteral("DISCONNECTED");
    static inline const QString connecting = QStringLiteral("CONNECTING");
    static inline const QString connected = QStringLiteral("CONNECTED");

    QString status = disconnected;

    bool operator==(const VpnTraffic &) const = default;
};

} // namespace orlix
