#pragma once

#include "app/common_ui/endpoint_recovery.h"
#include "app/main/root_view_state.h"
#include "app/navigation/dialog_host.h"
#include "app/navigation/snack_bar_host.h"
#include "app/router/router.h"
#include "app/splash/splash_store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace orlix::app {

// What the root view's QML reads, as the singleton `AppRoot` of its engine:
// the router, the root state and the two navigation hosts. Typed, so the QML
// linter checks every use; an engine given none (the kit's gallery) reads
// nulls.
class AppRoot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(orlix::app::Router *router READ router CONSTANT FINAL)
    Q_PROPERTY(orlix::app::RootViewState *state READ state CONSTANT FINAL)
    Q_PROPERTY(orlix::DialogHost *dialogs READ dialogs CONSTANT FINAL)
    Q_PROPERTY(orlix::SnackBarHost *snackBars READ snackBars CONSTANT FINAL)
    Q_PROPERTY(orlix::SplashStore *splash READ splash CONSTANT FINAL)

public:
    AppRoot(Router *router, RootViewState *state, DialogHost *dialogs, SnackBarHost *snackBars,
            QObject *parent = nullptr);

    // What QML asks for: the object given to the engine, else an empty one.
    static AppRoot *create(QQmlEngine *engine, QJSEngine *);
    // Makes this the engine's `AppRoot`; the caller keeps ownership.
    void exposeTo(QQmlEngine &engine);

    Router *router() const { return router_; }
    RootViewState *state() const { return state_; }
    DialogHost *dialogs() const { return dialogs_; }
    SnackBarHost *snackBars() const { return snackBars_; }
    // The process's splash store; set before the view is made.
    SplashStore *splash() const { return splash_; }
    void setSplash(SplashStore *splash) { splash_ = splash; }
    // Opens the update's address (the required-update page's button); does
    // nothing where no version check is wired.
    Q_INVOKABLE void launchStore();
    void setLaunchStore(std::function<void()> launch) { launchStore_ = std::move(launch); }
    // The recovery of an error dialog that offers it, one per showing: made
    // with the dialog's model and gone with it, so it outlives the view that
    // closes on success and then reports the restored endpoint to the model.
    // Null where no endpoint store is wired.
    Q_INVOKABLE orlix::kit::EndpointRecoveryController *endpointRecovery(QObject *dialogModel);
    void setEndpointRecovery(std::shared_ptr<kit::EndpointRecoveryPort> port) { endpointRecovery_ = std::move(port); }

private:
    QPointer<Router> router_;
    QPointer<RootViewState> state_;
    QPointer<DialogHost> dialogs_;
    QPointer<SnackBarHost> snackBars_;
    QPointer<SplashStore> splash_;
    std::function<void()> launchStore_;
    std::shared_ptr<kit::EndpointRecoveryPort> endpointRecovery_;
};

} // namespace orlix::app
