#pragma once

#include "app/navigation/navigation_service.h"
#include "app/services/vpn_connection/vpn_status.h"
#include "shared/async/shared_future.h"

#include <QCoroTask>
#include <QProperty>
#include <QString>
#include <QVariant>

namespace orlix {

// What the splash flow reads of the sign-in state: whether a token is stored
// and whether the privacy terms still wait to be accepted (both may change
// while the flow runs), and the acceptance of the terms.
class SplashAuth {
public:
    virtual ~SplashAuth() = default;
    virtual const QProperty<bool> &isAuth() const = 0;
    virtual const QProperty<bool> &isShowPrivacy() const = 0;
    // The flags as first read: the flow decides only after this.
    virtual QCoro::Task<> loaded() = 0;
    virtual QCoro::Task<> saveSpParam() = 0;
};

// What the splash flow needs of the VPN.
class SplashVpn {
public:
    virtual ~SplashVpn() = default;
    virtual SharedFuture<void> initialization() const = 0;
    virtual VPNStatus vpnStatus() const = 0;
    virtual QCoro::Task<> disconnectRequest() = 0;
};

// Where the splash flow goes, and the dialogs it opens.
class SplashNavigation {
public:
    virtual ~SplashNavigation() = default;
    virtual void go(const QString &location, const QVariant &extra = {}) = 0;
    virtual void push(const QString &location, const QVariant &extra = {}) = 0;
    virtual void pop() = 0;
    virtual QCoro::Task<> showAlertDialog(NavigationService::DialogBuilder builder, bool barrierDismissible) = 0;
    // After the end of the next frame, so a dialog opens over the new page.
    virtual QCoro::Task<> nextFrame() = 0;
};

// Whether the internet can be reached.
class InternetCheck {
public:
    virtual ~InternetCheck() = default;
    // Never fails: every failure is no internet.
    virtual QCoro::Task<bool> isInternetAvailable() = 0;
};

} // namespace orlix
