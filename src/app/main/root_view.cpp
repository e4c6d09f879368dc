/*
 * Builds the QML root inside the runner's window and ties it to the services. Making a RootView
 * wires the lifecycle, the window's handlers and the tray; load() then prepares an engine, puts
 * the texts and AppRoot into it and only after that creates the QML item. Window events flow
 * through the forwarder to logs, configuration and VPN refreshes, while RootViewState carries the
 * language loading and quitting flags to the view. Tear-down first cuts the callbacks that point
 * here, then deletes the item and its engine.
 */
#include "app/main/root_view.h"

#include "app/common_ui/kit_setup.h"
#include "app/l10n/localized_texts.h"
#include "app/main/app_root.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/view_text_lookup.h"
#include "app/router/router.h"
#include "app/services/app_config/app_config_store.h"
#include "app/services/client_logs/client_log_delivery_coordinator.h"
#include "app/services/client_logs/client_log_service.h"
#include "app/services/locale/interface_language.h"
#include "app/services/locale/locale_service.h"
#include "app/services/version_check/version_check_service.h"
#include "app/services/vpn/vpn_service.h"
#include "app/splash/splash_store.h"
#include "app/stores/locale_store.h"
#include "app/tray/tray_store.h"
#include "platform/api/tray_icon.h"
#include "platform/api/window_control.h"
#include "shared/async/spawn.h"
#include "shared/di/service_locator.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace orlix::app {

namespace {

QCoro::Task<> refreshVpnState()
{
    // Held in the coroutine's frame, so the service stays alive through the wait even if the
    // locator is reset meanwhile.
    auto vpn = ServiceLocator::instance().get<VpnService>();
    co_await vpn->refreshState();
}

// Runs work after the end of the window's next frame.
AppNavigationService::FrameScheduler afterFrameOf(QQuickWindow &target)
{
    // The scheduler is handed out and may outlive the window; a window that is gone takes the
    // timer branch below.
    QPointer<QQuickWindow> window(&target);
    return [window](QObject *context, std::function<void()> work) {
        // A window that draws no frames (hidden, minimised) would hold the
        // work back for good.
        if (window && window->isExposed()) {
            // The signal can come from the render thread, so the work is queued to the context's
            // thread; single shot keeps it to one frame.
            QObject::connect(window, &QQuickWindow::afterFrameEnd, context, std::move(work),
                             static_cast<Qt::ConnectionType>(Qt::SingleShotConnection | Qt::QueuedConnection));
            // An idle window draws nothing by itself: without this request the work could wait
            // indefinitely.
            window->update();
        } else {
            // Runs on a later pass of the event loop, not inside this call, and is dropped if the
            // context is destroyed first.
            QTimer::singleShot(0, context, std::move(work));
        }
    };
}

QCoro::Task<> refreshRemoteConfig()
{
    auto store = ServiceLocator::instance().get<AppConfigStore>();
    auto refreshing = store->refreshOnResume();
    co_await std::move(refreshing);
}

} // namespace

// The window is the parent, so the view is deleted with it at the latest.
RootView::RootView(QQuickWindow &window, RootViewContext context)
    : QObject(&window), window_(window), context_(std::move(context))
{
    initState();
}

RootView::~RootView()
{
    dispose();
}

void RootView::initState()
{
    // Services are looked up at each event, not captured, so one that is registered later is found
    // and a missing one is skipped. The state is logged before the delivery hears of it.
    lifecycle_.addListener([](AppLifecycleState state) {
        if (auto logs = ServiceLocator::instance().getIfRegistered<ClientLogService>())
            logs->logOnLifecycleChanged(state);
        if (auto delivery = ServiceLocator::instance().getIfRegistered<ClientLogDeliveryCoordinator>())
            delivery->onLifecycleChanged(state);
    });
    // Checked before spawning because the coroutine takes the service with get, which is meant for
    // registered ones.
    lifecycle_.addResumeAction([] {
        if (ServiceLocator::instance().isRegistered<AppConfigStore>())
            spawn(refreshRemoteConfig(), QStringLiteral("AppConfigStore.refreshOnResume"));
    });
    lifecycle_.addResumeAction([] {
        if (ServiceLocator::instance().isRegistered<VpnService>())
            spawn(refreshVpnState(), QStringLiteral("VpnService.refreshState"));
    });
    // This is the focus of the whole application, not of one window; each state other than active
    // counts as lost.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { lifecycle_.onFocus(state == Qt::ApplicationActive); });
    if (context_.window) {
        // These handlers capture this and the window control is shared, so dispose() has to clear
        // them.
        context_.window->setVisibilityHandler(
            [this](platform::WindowVisibility visibility) { lifecycle_.onWindowVisibility(visibility); });
        context_.window->setCloseHandler([this] { onWindowClose(); });
        context_.window->setQuitHandler([this] { onQuitAsked(); });
    }
    initTray();
}

void RootView::initTray()
{
    ServiceLocator &locator = ServiceLocator::instance();
    // Without a tray or a VPN service trayStore_ stays null, and closing and quitting go straight
    // to the window control.
    if (!context_.tray || !locator.isRegistered<VpnService>())
        return;
    TrayStoreDependencies dependencies;
    if (locator.isRegistered<LocaleService>()) {
        std::shared_ptr<LocaleService> locale = locator.get<LocaleService>();
        // Reads the language at each call, so a later change is seen; the captured pointer keeps
        // the service alive.
        dependencies.languageCode = [locale] { return locale->selectLocalization().value(); };
    }
    dependencies.vpn = locator.get<VpnService>();
    dependencies.tray = context_.tray;
    dependencies.window = context_.window;
    dependencies.navigation = context_.navigation;
    dependencies.afterFrame = afterFrameOf(window_);
    trayStore_ = std::make_unique<TrayStore>(std::move(dependencies));
    // Connected before init() starts, so a change of the quitting flag during it is not missed.
    connect(trayStore_.get(), &TrayStore::isQuittingChanged, this,
            [this] { state_.setQuitting(trayStore_->isQuitting()); });
    spawn(trayStore_->init(), QStringLiteral("TrayStore.init"));
}

void RootView::dispose()
{
    // First, so no window event reaches a view that is half taken down.
    if (context_.window) {
        context_.window->setVisibilityHandler({});
        context_.window->setCloseHandler({});
        context_.window->setQuitHandler({});
    }
    if (context_.navigation) {
        context_.navigation->setViewAttached(false);
        context_.navigation->snackBars().attach(false);
    }
    if (trayStore_)
        trayStore_->dispose();
    // The texts' follower goes before the texts, the view before the state it
    // binds to.
    interfaceLanguage_.reset();
    delete root_.data();
    // Takes the texts and AppRoot with it, as they are its children. Both pointers may be null,
    // for instance root_ after a failed load, and deleting null does nothing.
    delete engine_.data();
}

void RootView::onWindowClose()
{
    if (trayStore_)
        spawn(trayStore_->hideApp(), QStringLiteral("TrayStore.hideApp"));
    else if (context_.window)
        context_.window->hide();
}

// The tray's own quit: the overlay, the disconnect, then the end.
void RootView::onQuitAsked()
{
    if (trayStore_)
        spawn(trayStore_->quitApp(), QStringLiteral("TrayStore.quitApp"));
    else if (context_.window)
        context_.window->destroy();
}

// The order matters: AppRoot's properties are constant for QML and send no change signal, so
// whatever the view reads must be set before the component is created.
QString RootView::load()
{
    auto *engine = new QQmlEngine(this);
    engine_ = engine;
    // The import path of the compiled-in modules (Qt 6.4 has none by default),
    // the kit's fonts and its image provider.
    kit::installKit(*engine);
    // Views read their texts as `Texts.someKey`.
    auto *texts = new LocalizedTexts(engine);
    texts->exposeTo(*engine);
    if (context_.texts)
        context_.texts->setTexts(texts);
    // Sets the loading flag before the view first binds to it, so the pages do not flash up in the
    // wrong language.
    followLanguage(*texts);
    auto *appRoot =
        new AppRoot(context_.router, &state_, context_.navigation ? &context_.navigation->dialogs() : nullptr,
                    context_.navigation ? &context_.navigation->snackBars() : nullptr, engine);
    if (auto splash = ServiceLocator::instance().getIfRegistered<SplashStore>())
        appRoot->setSplash(splash.get());
    // Asked for at the press: the version check is made lazily.
    appRoot->setLaunchStore([] {
        if (auto versions = ServiceLocator::instance().getIfRegistered<VersionCheckService>())
            versions->launchStore();
    });
    // May be null; AppRoot then answers null when a dialog asks for its recovery.
    appRoot->setEndpointRecovery(context_.endpointRecovery);
    appRoot->exposeTo(*engine);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orlix/App/main/qml/Main.qml")));
    QObject *object = component.create();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Covers both failures: a null object when creation failed, where the component has an
        // error text, and a root of another type, where it has none.
        delete object;
        return component.errorString().isEmpty() ? QStringLiteral("the root view is not an item")
                                                 : component.errorString();
    }
    root_ = item;
    // Two separate parents: this one owns the item, the next one places it in the window's scene.
    item->setParent(this);
    item->setParentItem(window_.contentItem());
    item->setSize(window_.size());
    // The item is the context, so the size connections end with it.
    connect(&window_, &QQuickWindow::widthChanged, item, [item, this] { item->setWidth(window_.width()); });
    connect(&window_, &QQuickWindow::heightChanged, item, [item, this] { item->setHeight(window_.height()); });
    if (context_.navigation) {
        // Frame-bound waits follow this window from now on.
        context_.navigation->setFrameScheduler(afterFrameOf(window_));
        // Only after the scheduler is set, so waits begun from here on use this window's frames.
        context_.navigation->setViewAttached(true);
    }
    replaceStillSplash();
    return {};
}

void RootView::replaceStillSplash()
{
    if (!context_.stillSplash)
        return;
    if (!state_.isLoadingLocale()) {
        delete context_.stillSplash.data();
        return;
    }
    // The splash is the connection's context: once it is deleted the lambda no longer runs, so the
    // pointer inside is valid. It is deleted later, not in the middle of a signal being delivered
    // to it.
    connect(&state_, &RootViewState::isLoadingLocaleChanged, context_.stillSplash.data(), [this] {
        if (!state_.isLoadingLocale())
            context_.stillSplash->deleteLater();
    });
}

void RootView::followLanguage(LocalizedTexts &texts)
{
    auto service = ServiceLocator::instance().getIfRegistered<LocaleService>();
    // The loading flag then keeps its initial false, and the pages are not held back.
    if (!service)
        return;
    interfaceLanguage_ = std::make_unique<InterfaceLanguage>(*service, texts);
    // The root's own language store: nothing is shown until it has loaded.
    auto *store = new LocaleStore(service, this);
    // Copied once by hand, because a store that has already loaded may send no further change.
    state_.setLoadingLocale(store->isLoadingLocale());
    connect(store, &LocaleStore::isLoadingLocaleChanged, this,
            [this, store] { state_.setLoadingLocale(store->isLoadingLocale()); });
}

QString loadRootView(QQuickWindow &window, RootViewContext context)
{
    // On success the window owns the view; on failure the delete below runs dispose(), which also
    // takes the handlers off the window.
    auto *view = new RootView(window, std::move(context));
    const QString error = view->load();
    if (!error.isEmpty())
        delete view;
    return error;
}

} // namespace orlix::app
