/*
 * Checks the stored sign-in, loads the account's data into observable properties and takes the
 * account down again at sign-out. init() awaits the loads one after another and turns an exception
 * from them into an error flag. Sign-out runs as a single shared flight, announces its stages on
 * the event bus and clears account values before it reports that it has finished. isLoggingOut_
 * and authGeneration_ link the two paths: a sign-in check overtaken by a sign-out cannot mark the
 * account as signed in again.
 */
#include "app/services/user/user_service.h"

#include "app/di/app_use_cases.h"
#include "platform/api/push_provider.h"
#include "shared/events/app_event_bus.h"
#include "shared/exceptions/state_error.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("UserService");

AppEvent authEvent(AuthEventType type)
{
    return AppEvent{AuthAppEvent{type}};
}

} // namespace

UserService::UserService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

// Placeholders that personalInfo_ holds until fetchPersonalInfo() succeeds. currentIp_ and
// currentCountry_ are not filled from them and start empty.
PersonalInfoModel UserService::initialPersonalInfo()
{
    PersonalInfoModel info;
    info.status = QStringLiteral("OK");
    info.city = QStringLiteral("None");
    info.country = QStringLiteral("Unknown");
    info.ip = QStringLiteral("0.0.0.0");
    info.platform = QStringLiteral("android/ios");
    info.provider = QStringLiteral("Unknown");
    return info;
}

QCoro::Task<> UserService::init()
{
    std::shared_ptr<UserService> self = shared_from_this();
    isLoadingInitUser_ = true;
    try {
        auto checking = fetchIsAuth();
        co_await std::move(checking);
        if (isAuth_.value()) {
            auto user = fetchUser();
            co_await std::move(user);
            // Read again because fetchUser() can sign out through forceReauth() and still return
            // normally. Without this check the remaining loads would run for an account that is
            // gone.
            if (isAuth_.value()) {
                if (dependencies_.fetchTickets) {
                    auto tickets = dependencies_.fetchTickets();
                    co_await std::move(tickets);
                }
                auto info = fetchPersonalInfo();
                co_await std::move(info);
                if (dependencies_.fetchCouponsList) {
                    auto coupons = dependencies_.fetchCouponsList();
                    co_await std::move(coupons);
                }
                auto plan = fetchActivePlan();
                co_await std::move(plan);
                // The result is ignored on purpose of the flow: an error reply gives false instead
                // of an exception, so a missing quota does not mark the whole load as failed.
                auto quota = fetchTrafficQuota();
                co_await std::move(quota);
            }
        }
        // Also reached when nobody is signed in; that is a normal outcome, not an error.
        isErrorInitUser_ = false;
    } catch (...) {
        Log::e(QStringLiteral("User initialization failed"), kLogName, ErrorObject::fromCurrentException(),
               StackTrace::capture());
        isErrorInitUser_ = true;
    }
    // Placed after the try block so that loading ends on success and on failure alike.
    isLoadingInitUser_ = false;
}

QCoro::Task<> UserService::fetchIsAuth()
{
    if (isLoggingOut_)
        co_return;
    std::shared_ptr<UserService> self = shared_from_this();
    const quint64 generation = authGeneration_;
    auto checking = dependencies_.useCases->fetchIsAuthUseCase->execute();
    const bool signedIn = co_await std::move(checking);
    // The flag alone is not enough. If the check starts at generation 0 and a whole sign-out runs
    // before the reply, isLoggingOut_ is false again, and only 0 against 1 shows that the reply is
    // outdated.
    if (isLoggingOut_ || generation != authGeneration_)
        co_return;
    isAuth_ = signedIn;
}

QCoro::Task<> UserService::fetchUser()
{
    std::shared_ptr<UserService> self = shared_from_this();
    auto fetching = dependencies_.useCases->fetchUserUseCase->execute();
    RemoteResult<UserDetailModel> result = co_await std::move(fetching);
    if (!result) {
        // This failure is handled here and not thrown: the coroutine returns normally after the
        // sign-out, so callers must look at isAuth_ to learn of it.
        if (result.error().kind() == RemoteExceptionKind::refreshTokenFailed) {
            auto reauth = forceReauth();
            co_await std::move(reauth);
            co_return;
        }
        throw StateError(QStringLiteral("fetchUser: ") + result.error().toString());
    }
    {
        // Groups both writes into one action, so the account and its approval flag change
        // together. The block ends the action before the crash reporter is called.
        ActionGuard action;
        currentUser_ = *result;
        isUserActive_ = result->approved;
    }
    if (dependencies_.crashReporter) {
        dependencies_.crashReporter->setUserIdentifier(result->username);
        dependencies_.crashReporter->setCustomKey(QStringLiteral("user_id"), QString::number(result->id));
    }
}

QCoro::Task<> UserService::fetchPersonalInfo()
{
    std::shared_ptr<UserService> self = shared_from_this();
    auto fetching = dependencies_.useCases->fetchPersonalInfoUseCase->execute();
    const RemoteResult<PersonalInfoModel> result = co_await std::move(fetching);
    if (!result)
        throw StateError(QStringLiteral("fetchPersonalInfo: ") + result.error().toString());
    ActionGuard action;
    personalInfo_ = *result;
    currentIp_ = result->ip;
    // Takes the country code, not the country name that personalInfo_ also carries.
    currentCountry_ = result->countryCode;
}

QCoro::Task<> UserService::fetchActivePlan()
{
    std::shared_ptr<UserService> self = shared_from_this();
    auto fetching = dependencies_.useCases->fetchActiveUserPlan->execute();
    const RemoteResult<UserPlanModel> result = co_await std::move(fetching);
    // Throws before the assignment, so a failed load leaves the previous plan in place.
    if (!result)
        throw StateError(QStringLiteral("fetchActivePlan: ") + result.error().toString());
    activeUserPlan_ = *result;
}

QCoro::Task<bool> UserService::fetchTrafficQuota()
{
    std::shared_ptr<UserService> self = shared_from_this();
    auto fetching = dependencies_.useCases->fetchTrafficQuotaUseCase->execute();
    const RemoteResult<TrafficQuotaModel> result = co_await std::move(fetching);
    if (!result)
        co_return false;
    trafficQuota_ = *result;
    co_return true;
}

QCoro::Task<bool> UserService::logout()
{
    std::shared_ptr<UserService> self = shared_from_this();
    // The lambda holds its own shared pointer, so the service outlives the run. Callers that join
    // a running sign-out get the outcome of that same run.
    auto running = logout_.run([self] { return self->runLogout(); });
    co_return co_await std::move(running);
}

QCoro::Task<bool> UserService::runLogout()
{
    std::shared_ptr<UserService> self = shared_from_this();
    AppEventBus &bus = *dependencies_.bus;
    // Set before the first event, so a fetchIsAuth() that a listener starts in response returns at
    // once. The generation and isAuth_ change before the first await, so the app counts as signed
    // out without waiting for the backend.
    isLoggingOut_ = true;
    bus.emit(authEvent(AuthEventType::logoutStarted));
    ++authGeneration_;
    isAuth_ = false;

    bool succeeded = false;
    std::exception_ptr failure;
    try {
        // The device is unregistered before the sign-out request is made, while that request has
        // not yet ended the session.
        if (dependencies_.unregisterCurrentDevice) {
            auto unregistering = dependencies_.unregisterCurrentDevice();
            co_await std::move(unregistering);
        }
        if (dependencies_.crashReporter)
            dependencies_.crashReporter->setUserIdentifier(QString());
        auto signingOut = dependencies_.useCases->requestLogoutUseCase->execute();
        const RemoteResult<bool> result = co_await std::move(signingOut);
        // Success needs both a result and a true value in it. An error or a false value emits
        // logoutFailed and returns false; an exception emits logoutFailed too, but is thrown again
        // at the end.
        succeeded = result.has_value() && *result;
        bus.emit(authEvent(succeeded ? AuthEventType::logoutSucceeded : AuthEventType::logoutFailed));
    } catch (...) {
        // Kept and not rethrown here, because the clearing, the flag and the final event below
        // must happen first.
        failure = std::current_exception();
        bus.emit(authEvent(AuthEventType::logoutFailed));
    }
    // Runs whatever the outcome, and isAuth_ is not restored after a failure. The order matters:
    // values are cleared before new sign-in checks are let through, and logoutFinished comes last,
    // so its listeners find both done.
    clearAccountValues();
    isLoggingOut_ = false;
    bus.emit(authEvent(AuthEventType::logoutFinished));
    if (failure)
        std::rethrow_exception(failure);
    co_return succeeded;
}

void UserService::clearAccountValues()
{
    // The next account on this machine must never see this one's data, not
    // even when its own first load fails.
    ActionGuard action;
    currentUser_ = UserDetailModel{};
    activeUserPlan_ = UserPlanModel{};
    trafficQuota_ = TrafficQuotaModel{};
    if (dependencies_.clearOtherAccountValues)
        dependencies_.clearOtherAccountValues();
}

QCoro::Task<> UserService::forceReauth()
{
    std::shared_ptr<UserService> self = shared_from_this();
    // logout() passes on an exception from its run. It is logged and held back here so that the
    // route below still opens.
    try {
        auto signingOut = logout();
        co_await std::move(signingOut);
    } catch (...) {
        Log::e(QStringLiteral("Sign-out before a new sign-in failed"), kLogName, ErrorObject::fromCurrentException(),
               StackTrace::capture());
    }
    if (dependencies_.openRoute)
        dependencies_.openRoute(QStringLiteral("/auth"));
}

QCoro::Task<bool> UserService::deleteAccount()
{
    std::shared_ptr<UserService> self = shared_from_this();
    // Only sends the request. Signing out and clearing the account's values are left to logout().
    auto deleting = dependencies_.useCases->deleteAccountUseCase->execute();
    const RemoteResult<bool> result = co_await std::move(deleting);
    co_return result.has_value();
}

QCoro::Task<bool> UserService::recoveryPassword(QString newPassword, QString currentPassword,
                                                NetworkRequestHandler::OnError onError)
{
    std::shared_ptr<UserService> self = shared_from_this();
    std::shared_ptr<RecoveryPasswordUseCase> useCase = dependencies_.useCases->recoveryPasswordUseCase;
    // Read before the first suspension, so the request keeps the id of the account that was
    // current at the call, even if a sign-out clears currentUser_ meanwhile.
    const qint64 accountId = currentUser_.value().id;
    std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase, accountId, newPassword, currentPassword] {
        return useCase->execute(accountId, newPassword, currentPassword);
    };
    auto handling = dependencies_.requestHandler->handle<bool>(std::move(request), std::move(onError));
    const std::optional<bool> changed = co_await std::move(handling);
    co_return changed.has_value();
}

} // namespace orlix
