#pragma once

#include "app/services/auth/auth_service.h"
#include "app/splash/splash_neighbours.h"
#include "shared/async/single_flight.h"

#include <memory>

namespace orlix::app {

// The sign-in state's own service; the flow waits for a fresh read of both
// flags before it decides.
class AuthServiceForSplash final : public SplashAuth {
public:
    explicit AuthServiceForSplash(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}

    const QProperty<bool> &isAuth() const override { return auth_->isAuth(); }
    const QProperty<bool> &isShowPrivacy() const override { return auth_->isShowPrivacy(); }
    QCoro::Task<> loaded() override
    {
        auto reading = reading_.run([auth = auth_] { return auth->init(); });
        co_await std::move(reading);
    }
    QCoro::Task<> saveSpParam() override { return auth_->saveSpParam(); }

private:
    std::shared_ptr<AuthService> auth_;
    SingleFlight<void> reading_;
};

} // namespace orlix::app
