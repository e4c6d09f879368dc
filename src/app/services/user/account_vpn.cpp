#include "app/services/user/account_vpn.h"

namespace orlix {

QCoro::Task<> AccountVpn::stopBeforeSignOut() const
{
    if (!status || !disconnect)
        co_return;
    const VPNStatus now = status();
    // An attempt still under way would otherwise finish as the next
    // account's (or nobody's) connection.
    if (now != VPNStatus::connected && now != VPNStatus::connecting)
        co_return;
    auto stopping = disconnect();
    co_await std::move(stopping);
}

} // namespace orlix
