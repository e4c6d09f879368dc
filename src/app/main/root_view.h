#pragma once

#include "app/main/lifecycle_forwarder.h"
#include "app/main/root_view_state.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace orlix {
class AppNavigationService;
class TrayStore;
class InterfaceLanguage;
class LocalizedTexts;
class ViewTextLookup;
} // namespace orlix

namespace orlix::kit {
class EndpointRecoveryPort;
}

namespace orlix::platform {
class TrayIcon;
class WindowControl;
} // namespace orlix::platform

namespace orlix::app {

class Router;

struct RootViewContext {
    Router *router = nullptr;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<ViewTextLookup> texts;
    // None in tests that need no window events.
    std::shared_ptr<platform::WindowControl> window;
    // None where no tray is wanted (tests): closing then only hides the window.
    std::shared_ptr<platform::TrayIcon> tray;
    // The endpoint store as the error dialog's recovery sees it; none where
    // no catalogue of addresses is wired (tests), and no dialog offers it.
    std::shared_ptr<kit::EndpointRecoveryPort> endpointRecovery;
    // The splash's first frame, drawn before the view was loaded; the view
    // removes it once it shows its own pages. None where nothing was drawn
    // before the view (most tests).
    QPointer<QQuickItem> stillSplash;
};

// The root view `OrlixVPN`: the routed pages, the dialogs and snack bars over
// them and the quitting overlay, in the runner's window. While it lives it
// forwards the lifecycle and turns the close button into hiding.
class RootView : public QObject {
    Q_OBJECT

public:
    RootView(QQuickWindow &window, RootViewContext context);
    ~RootView() override;

    // Answers an empty text on success, else what went wrong.
    QString load();

    RootViewState &state() { return state_; }
    // The tray's store while the view lives with a tray; none otherwise.
    TrayStore *trayStore() const { return trayStore_.get(); }
    LifecycleForwarder &lifecycle() { return lifecycle_; }
    QObject *rootItem() const { return root_; }

    // The window's close button: hides the window while the application
    // keeps running in the tray.
    void onWindowClose();
    void onQuitAsked();

private:
    void initState();
    void initTray();
    void dispose();
    // The texts follow the interface language, and the view waits for it.
    void followLanguage(LocalizedTexts &texts);
    // Removes the still splash once the pages are shown: they are not while
    // the interface language loads.
    void replaceStillSplash();

    QQuickWindow &window_;
    RootViewContext context_;
    RootViewState state_;
    LifecycleForwarder lifecycle_;
    QPointer<QObject> root_;
    QPointer<QObject> engine_;
    std::unique_ptr<TrayStore> trayStore_;
    std::unique_ptr<InterfaceLanguage> interfaceLanguage_;
};

// Makes the root view, a child of the window, and loads it; answers the error
// text, empty on success.
QString loadRootView(QQuickWindow &window, RootViewContext context);

} // namespace orlix::app
