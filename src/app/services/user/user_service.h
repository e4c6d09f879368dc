#pragma once

#include "app/network_errors/network_request_handler.h"
#include "domain/entity/personal_info_model.h"
#include "domain/entity/user_detail_model.h"
#include "domain/entity/user_plan_model.h"
#include "shared/async/single_flight.h"

#include <QCoroTask>
#include <QList>
#include <QProperty>
#include <QString>

#include <functional>
#include <memory>

namespace orlix {

class AppEventBus;

namespace app {
struct AppUseCases;
}

namespace platform {
class CrashReporter;
}

// Everything the application knows about the signed-in account, loaded from
// the backend; and sign-out, the one place that ends the signed-in state.
// One per process.
class UserService : public std::enable_shared_from_this<UserService> {
public:
    struct Dependencies {
        std::shared_ptr<AppEventBus> bus;
        std::shared_ptr<app::AppUseCases> useCases;
        std::shared_ptr<NetworkRequestHandler> requestHandler;
        // Absent where the build has no crash reporting.
        std::shared_ptr<platform::CrashReporter> crashReporter;
        // Removes this device's push registration at the backend; never
        // fails outward. Absent while there is no push registration.
        std::function<QCoro::Task<>()> unregisterCurrentDevice;
        // The router's go.
        std::function<void(const QString &location)> openRoute;
        // Clears what other services hold of the account (the referral and
        // support services' lists); run where sign-out clears this service's.
        std::function<void()> clearOtherAccountValues;
        // Loads the account's coupons into the referral service, their one
        // owner; throws on a failure, which stops the account load. Absent:
        // the load skips them.
        std::function<QCoro::Task<>()> fetchCouponsList;
        // Loads the account's tickets into the support service, their one
        // owner. Absent: the load skips them.
        std::function<QCoro::Task<>()> fetchTickets;
    };

    explicit UserService(Dependencies dependencies);

    static PersonalInfoModel initialPersonalInfo();

    // The account load: the sign-in check, the account, then tickets,
    // network information, coupons, plan and quota. The first failure stops
    // it and sets isErrorInitUser.
    QCoro::Task<> init();

    const QProperty<bool> &hasActiveSession() const { return isAuth_; }
    const QProperty<bool> &isLoadingInitUser() const { return isLoadingInitUser_; }
    const QProperty<bool> &isErrorInitUser() const { return isErrorInitUser_; }
    const QProperty<UserDetailModel> &currentUser() const { return currentUser_; }
    const QProperty<bool> &isUserActive() const { return isUserActive_; }
    const QProperty<PersonalInfoModel> &personalInfo() const { return personalInfo_; }
    const QProperty<QString> &currentIp() const { return currentIp_; }
    const QProperty<QString> &currentCountry() const { return currentCountry_; }
    const QProperty<UserPlanModel> &activeUserPlan() const { return activeUserPlan_; }
    const QProperty<TrafficQuotaModel> &trafficQuota() const { return trafficQuota_; }

    // Unless a sign-out runs, the stored sign-in; a result that arrives after
    // a sign-out started is dropped.
    QCoro::Task<> fetchIsAuth();
    // A failed token refresh signs out and opens the sign-in; any other
    // failure throws "fetchUser: …".
    QCoro::Task<> fetchUser();
    QCoro::Task<> fetchPersonalInfo();
    QCoro::Task<> fetchActivePlan();
    // False on a failure, which shows nothing.
    QCoro::Task<bool> fetchTrafficQuota();

    // One sign-out for every caller that asks while it runs; true when the
    // local sign-out reported success.
    QCoro::Task<bool> logout();
    // Signs out and opens the sign-in, whatever the sign-out gave.
    QCoro::Task<> forceReauth();
    // True when the backend took the request, whatever its confirmation flag.
    QCoro::Task<bool> deleteAccount();
    // The password change through the error presenter; true when it went
    // through.
    QCoro::Task<bool> recoveryPassword(QString newPassword, QString currentPassword,
                                       NetworkRequestHandler::OnError onError);

private:
    QCoro::Task<bool> runLogout();
    // What one account leaves behind goes at the end of its sign-out.
    void clearAccountValues();

    Dependencies dependencies_;
    quint64 authGeneration_ = 0;
    bool isLoggingOut_ = false;
    SingleFlight<bool> logout_;

    QProperty<bool> isAuth_{false};
    QProperty<bool> isLoadingInitUser_{true};
    QProperty<bool> isErrorInitUser_{false};
    QProperty<UserDetailModel> currentUser_;
    QProperty<bool> isUserActive_{false};
    QProperty<PersonalInfoModel> personalInfo_{initialPersonalInfo()};
    QProperty<QString> currentIp_;
    QProperty<QString> currentCountry_;
    QProperty<UserPlanModel> activeUserPlan_;
    QProperty<TrafficQuotaModel> trafficQuota_;
};

} // namespace orlix
