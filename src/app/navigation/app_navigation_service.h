#pragma once

#include "app/navigation/dialog_host.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/snack_bar_host.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace orlix::app {
class Router;
}

namespace orlix {

// The process-wide navigation service: navigation through the router, snack
// bars and dialogs through the hosts the root view draws. Before the root
// view is up there is no view context: snack bars only log and dialogs fail.
class AppNavigationService final : public NavigationService {
public:
    // Runs `work` after the end of the next frame (or soon, without a
    // window), unless `context` is gone by then.
    using FrameScheduler = std::function<void(QObject *context, std::function<void()> work)>;

    static constexpr auto kNoSnackBarContext = "Ошибка: не удалось получить контекст для Snackbar.";

    explicit AppNavigationService(FrameScheduler afterFrame = {});
    ~AppNavigationService() override;

    // Set once by start-up, before anything can navigate.
    void setRouter(app::Router *router);
    app::Router *router() const { return router_; }
    // The root view is up (true) or gone (false).
    void setViewAttached(bool attached) { viewAttached_ = attached; }
    bool viewAttached() const { return viewAttached_; }
    void setFrameScheduler(FrameScheduler afterFrame) { afterFrame_ = std::move(afterFrame); }
    // Runs `work` after the end of the next frame, unless `context` is gone.
    void afterNextFrame(QObject *context, std::function<void()> work) { afterFrame_(context, std::move(work)); }

    void go(const QString &location, const QVariant &extra = {});
    void push(const QString &location, const QVariant &extra = {}, std::function<void()> then = {});
    QString location() const;

    void showSnackBar(const QString &text, SnackBarType type = SnackBarType::Error) override;
    QCoro::Task<> showAlertDialog(DialogBuilder builder, bool barrierDismissible = true) override;
    void pop() override;
    QCoro::Task<> showErrorDialog(ErrorDialogRequest request) override;
    bool isErrorDialogShown() const override { return isErrorDialogShown_; }

    DialogHost &dialogs() { return dialogs_; }
    SnackBarHost &snackBars() { return snackBars_; }

    // Completes after the end of the next frame.
    QCoro::Task<> nextFrame();

private:
    app::Router &checkedRouter() const;

    QObject context_;
    DialogHost dialogs_;
    SnackBarHost snackBars_;
    QPointer<app::Router> router_;
    FrameScheduler afterFrame_;
    bool viewAttached_ = false;
    bool isErrorDialogShown_ = false;
};

} // namespace orlix
