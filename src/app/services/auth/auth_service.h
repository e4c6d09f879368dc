#pragma once

#include "domain/use_cases/auth/auth_use_cases.h"

#include <QCoroTask>
#include <QProperty>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppEventBus;

// The account calls of the signed-out part of the application, and the two
// flags the splash flow reads: whether a token is stored and whether the
// privacy terms still wait to be accepted. Sign-in is traced on the bus.
class AuthService {
public:
    static constexpr auto kPrivacyKey = "privacy";

    struct UseCases {
        std::shared_ptr<FetchIsAuthUseCase> fetchIsAuth;
        std::shared_ptr<FetchSpParamUseCase> fetchSpParam;
        std::shared_ptr<FetchUsernameUseCase> fetchUsername;
        std::shared_ptr<ForgotPasswordUseCase> forgotPassword;
        std::shared_ptr<RequestLoginUseCase> requestLogin;
        std::shared_ptr<RequestRegistrationUseCase> requestRegistration;
        std::shared_ptr<SaveSpParamUseCase> saveSpParam;
    };

    // `onLogin` is told of every approved sign-in and is not waited for (the
    // push registration).
    AuthService(std::shared_ptr<AppEventBus> bus, std::function<void()> onLogin, UseCases useCases);

    // Made as the locator makes it: both flags start loading at once.
    static std::shared_ptr<AuthService> createStarted(std::shared_ptr<AppEventBus> bus, std::function<void()> onLogin,
                                                      UseCases useCases);

    const QProperty<bool> &isAuth() const { return isAuth_; }
    const QProperty<bool> &isShowPrivacy() const { return isShowPrivacy_; }

    QCoro::Task<> init();
    QCoro::Task<> fetchIsAuth();
    QCoro::Task<> fetchSpParam();
    // The terms were accepted; when that cannot be saved, they count as
    // accepted until the app quits.
    QCoro::Task<> saveSpParam();

    // Whether the account is approved, or the failure; traced as loginStarted,
    // then login or loginFailed. A thrown error is traced and passed on.
    QCoro::Task<RemoteResult<bool>> login(QString email, QString password);
    QCoro::Task<RemoteResult<bool>> registration(QString email, QString password, QString refCode);
    QCoro::Task<RemoteResult<bool>> forgotPassword(QString email);
    std::optional<QString> fetchUsername();

private:
    std::shared_ptr<AppEventBus> bus_;
    std::function<void()> onLogin_;
    UseCases useCases_;
    QProperty<bool> isAuth_{false};
    QProperty<bool> isShowPrivacy_{false};
    bool termsAcceptedThisRun_ = false;
};

} // namespace orlix
