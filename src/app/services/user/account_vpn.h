#pragma once

#include "app/services/vpn_connection/vpn_status.h"

#include <QCoroTask>

#include <functional>

namespace orlix {

// What sign-out and account deletion need of the VPN: a tunnel that is up,
// or still being made, is stopped before the account goes.
struct AccountVpn {
    std::function<VPNStatus()> status;
    std::function<QCoro::Task<bool>()> disconnect;

    QCoro::Task<> stopBeforeSignOut() const;
};

} // namespace orlix
