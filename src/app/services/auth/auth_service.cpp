/*
 * Runs sign-in, registration and the acceptance of the terms through the use cases passed in, and
 * reports the course of a login on the event bus. createStarted() launches the first load of the
 * state in the background and returns at once, so the flags may not be loaded yet when the caller
 * gets the service.
 */
#include "app/services/auth/auth_service.h"

#include "shared/async/spawn.h"
#include "shared/events/app_event_bus.h"
#include "shared/log/log.h"

namespace orlix {

namespace {

// The shared pointer parameter lives in the coroutine frame and keeps the service alive until
// init() has ended.
QCoro::Task<> initKeeping(std::shared_ptr<AuthService> service)
{
    auto loading = service->init();
    co_await std::move(loading);
}

AppEvent authEvent(AuthEventType type)
{
    return AppEvent{AuthAppEvent{type}};
}

} // namespace

AuthService::AuthService(std::shared_ptr<AppEventBus> bus, std::function<void()> onLogin, UseCases useCases)
    : bus_(std::move(bus)), onLogin_(std::move(onLogin)), useCases_(std::move(useCases))
{
}

std::shared_ptr<AuthService> AuthService::createStarted(std::shared_ptr<AppEventBus> bus, std::function<void()> onLogin,
                                                        UseCases useCases)
{
    auto service = std::make_shared<AuthService>(std::move(bus), std::move(onLogin), std::move(useCases));
    spawn(initKeeping(service), QStringLiteral("the sign-in state"));
    return service;
}

QCoro::Task<> AuthService::init()
{
    auto checking = fetchIsAuth();
    // The steps run one after the other; if the sign-in check throws, the terms flag is not read.
    co_await std::move(checking);
    auto privacy = fetchSpParam();
    co_await std::move(privacy);
}

QCoro::Task<> AuthService::fetchIsAuth()
{
    auto checking = useCases_.fetchIsAuth->execute();
    const bool signedIn = co_await std::move(checking);
    isAuth_ = signedIn;
}

QCoro::Task<> AuthService::fetchSpParam()
{
    const QString key = QString::fromLatin1(kPrivacyKey);
    auto reading = useCases_.fetchSpParam->execute(key);
    const QString value = co_await std::move(reading);
    // The terms are shown when nothing is stored or "true" is stored; "false" hides them. An
    // acceptance that could not be saved outweighs the stored value.
    isShowPrivacy_ = !termsAcceptedThisRun_ && (value.isEmpty() || value == u"true");
}

QCoro::Task<> AuthService::saveSpParam()
{
    const QString key = QString::fromLatin1(kPrivacyKey);
    const QString value = QStringLiteral("false");
    auto saving = useCases_.saveSpParam->execute(key, value);
    if (!co_await std::move(saving)) {
        // The start-up flow reads the flag again after the onboarding: read
        // as still unaccepted, it would send the user round the first-run
        // pages for ever.
        Log::w(QStringLiteral("The acceptance of the terms could not be saved; it holds until the app quits"),
               QStringLiteral("AuthService"));
        termsAcceptedThisRun_ = true;
    }
    // Cleared whether or not the saving worked, so the terms count as accepted at once.
    isShowPrivacy_ = false;
}

QCoro::Task<RemoteResult<bool>> AuthService::login(QString email, QString password)
{
    bus_->emit(authEvent(AuthEventType::loginStarted));
    std::optional<RemoteResult<bool>> result;
    try {
        auto signingIn = useCases_.requestLogin->execute(email, password);
        result = co_await std::move(signingIn);
    } catch (...) {
        // An exception is announced as a failed login and then passed on, so a loginStarted is
        // followed by an outcome here too.
        bus_->emit(authEvent(AuthEventType::loginFailed));
        throw;
    }
    // Both an error result and a successful reply carrying false count as not approved.
    const bool approved = result->has_value() && **result;
    bus_->emit(authEvent(approved ? AuthEventType::login : AuthEventType::loginFailed));
    // Called after the login event has been emitted. isAuth_ is not changed here; fetchIsAuth()
    // updates it.
    if (approved && onLogin_)
        onLogin_();
    co_return std::move(*result);
}

QCoro::Task<RemoteResult<bool>> AuthService::registration(QString email, QString password, QString refCode)
{
    // Unlike login(), this emits no event and does not call onLogin_; the caller learns the
    // outcome from the result alone.
    auto registering = useCases_.requestRegistration->execute(email, password, refCode);
    co_return co_await std::move(registering);
}

QCoro::Task<RemoteResult<bool>> AuthService::forgotPassword(QString email)
{
    auto sending = useCases_.forgotPassword->execute(email);
    co_return co_await std::move(sending);
}

std::optional<QString> AuthService::fetchUsername()
{
    return useCases_.fetchUsername->execute();
}

} // namespace orlix
