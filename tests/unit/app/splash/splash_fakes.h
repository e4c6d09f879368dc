#pragma once

#include "app/splash/splash_neighbours.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orlix::test {

// The sign-in flags as a test sets them.
class FakeAuth final : public SplashAuth {
public:
    const QProperty<bool> &isAuth() const override { return auth; }
    const QProperty<bool> &isShowPrivacy() const override { return privacy; }
    QCoro::Task<> loaded() override { co_return; }
    QCoro::Task<> saveSpParam() override
    {
        privacy = false;
        co_return;
    }
    QProperty<bool> auth{false};
    QProperty<bool> privacy{false};
};

// A VPN whose initialisation is over.
class FakeVpn final : public SplashVpn {
public:
    SharedFuture<void> initialization() const override { return ready.future(); }
    VPNStatus vpnStatus() const override { return status; }
    QCoro::Task<> disconnectRequest() override
    {
        ++disconnects;
        status = VPNStatus::disconnected;
        co_return;
    }
    mutable SharedPromise<void> ready = [] {
        SharedPromise<void> promise;
        promise.setValue();
        return promise;
    }();
    VPNStatus status = VPNStatus::disconnected;
    int disconnects = 0;
};

// Where the flow went and the dialogs it opened; a dialog stays open until
// the test answers it.
class RecordingSplashNavigation final : public SplashNavigation {
public:
    void go(const QString &location, const QVariant &extra) override
    {
        gone << location;
        lastExtra = extra;
    }
    void push(const QString &location, const QVariant &extra) override
    {
        pushed << location;
        lastExtra = extra;
    }
    void pop() override
    {
        ++pops;
        if (auto promise = std::exchange(open, std::nullopt))
            promise->setValue();
    }
    QCoro::Task<> showAlertDialog(NavigationService::DialogBuilder builder, bool barrierDismissible) override
    {
        dismissible << barrierDismissible;
        dialog.reset(builder(&context));
        open = SharedPromise<void>();
        const SharedFuture<void> closed = open->future();
        co_await closed;
    }
    QCoro::Task<> nextFrame() override
    {
        ++frames;
        co_return;
    }
    QObject context;
    std::unique_ptr<QObject> dialog;
    std::optional<SharedPromise<void>> open;
    QStringList gone;
    QStringList pushed;
    QVariant lastExtra;
    QList<bool> dismissible;
    int pops = 0;
    int frames = 0;
};

// Answers the internet check as scripted, then the fallback.
class ScriptedInternet final : public InternetCheck {
public:
    QCoro::Task<bool> isInternetAvailable() override
    {
        ++asks;
        co_return answers.isEmpty() ? fallback : answers.takeFirst();
    }
    QList<bool> answers;
    bool fallback = true;
    int asks = 0;
};

} // namespace orlix::test
