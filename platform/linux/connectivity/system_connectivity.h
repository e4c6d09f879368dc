#pragma once

#include "platform/api/connectivity.h"

namespace orlix::platform {

// Network links as Qt's network information backend (NetworkManager or GLib)
// sees them. Without a backend, or when it cannot tell, the answer is `other`:
// an unknown state must not stop requests as if the machine were offline.
class SystemConnectivity final : public Connectivity {
public:
    QFuture<QList<ConnectivityResult>> checkConnectivity() override;
};

} // namespace orlix::platform
