#pragma once

#include "app/common_ui/app_enums.h"

#include <QCoroTask>

namespace orlix {

// What the VPN store needs of the account service: the user's own address and
// quota are fetched again after a user disconnect, and the home screen shows
// the daily traffic bar only for a limited quota.
class VpnStoreUserService {
public:
    virtual ~VpnStoreUserService() = default;

    virtual QCoro::Task<> fetchPersonalInfo() = 0;
    virtual QCoro::Task<> fetchTrafficQuota() = 0;
    // Read from the service's bindable state, so a binding over it follows
    // the quota.
    virtual bool isTrafficQuotaLimited() const = 0;
};

// What the VPN store needs of the main service: opening a block of the
// sidebar (the server list after an automatic connect found no server).
class VpnStoreMainService {
public:
    virtual ~VpnStoreMainService() = default;

    virtual void setNavigationBlock(SidebarItems item, int index) = 0;
};

} // namespace orlix
