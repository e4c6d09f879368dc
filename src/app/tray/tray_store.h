#pragma once

#include "app/services/vpn_connection/vpn_status.h"

#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QString>

#include <chrono>

#include <functional>
#include <memory>
#include <vector>

namespace orlix {

class NavigationService;
class Scheduler;
class VpnService;

namespace platform {
class TrayIcon;
class WindowControl;
} // namespace platform

struct TrayStoreDependencies {
    // The interface language's code. Read inside a binding, so it must read
    // bindable state to be followed; none means English.
    std::function<QString()> languageCode;
    std::shared_ptr<VpnService> vpn;
    std::shared_ptr<platform::TrayIcon> tray;
    std::shared_ptr<platform::WindowControl> window;
    std::shared_ptr<NavigationService> navigation;
    // Runs the work after the end of the next frame of the window (or soon
    // without one), unless the context is gone by then. None: at once.
    std::function<void(QObject *context, std::function<void()> work)> afterFrame;
    // How long the quit waits for the engine's start and then for its stop:
    // an engine that answers neither in time does not keep the process alive.
    Scheduler *scheduler = nullptr;
    std::chrono::milliseconds quitEngineWait = std::chrono::seconds(20);
};

// The tray icon and its menu, in step with the VPN status and the interface
// language, and the one way to bring the hidden window back or to quit.
class TrayStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isQuitting READ isQuitting NOTIFY isQuittingChanged BINDABLE bindableIsQuitting)

public:
    explicit TrayStore(TrayStoreDependencies dependencies, QObject *parent = nullptr);
    ~TrayStore() override;

    // Takes the tray's clicks, draws it and then follows the status and the
    // language.
    QCoro::Task<> init();
    QCoro::Task<> showApp();
    QCoro::Task<> hideApp();
    QCoro::Task<> quitApp();
    void dispose();

    bool isQuitting() const { return isQuitting_; }
    QBindable<bool> bindableIsQuitting() { return &isQuitting_; }
    bool isDisposed() const { return isDisposed_; }

Q_SIGNALS:
    void isQuittingChanged();

private:
    void draw();
    void onMenuItem(const QString &key);
    QCoro::Task<> nextFrame();

    TrayStoreDependencies dependencies_;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(TrayStore, bool, isQuitting_, false, &TrayStore::isQuittingChanged)
    bool isDisposed_ = false;
    QProperty<VPNStatus> status_{VPNStatus::disconnected};
    QProperty<QString> languageCode_;
    std::vector<QPropertyNotifier> reactions_;
};

} // namespace orlix
