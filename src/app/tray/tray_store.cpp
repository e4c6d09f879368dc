/*
 * Keeps the tray icon in step with the VPN status and the interface language, and carries out its
 * menu commands. init binds both values, draws once and then redraws on each change until dispose,
 * which the destructor also calls. Quitting brings the window up, waits for a frame, tries to stop
 * the engine within a time limit and destroys the window only if that succeeds or the engine does
 * not respond.
 */
#include "app/tray/tray_store.h"

#include "app/common_ui/kit_setup.h"
#include "app/l10n/app_localizations.h"
#include "app/navigation/navigation_service.h"
#include "app/services/vpn/vpn_service.h"
#include "app/tray/tray_menu.h"
#include "platform/api/tray_icon.h"
#include "platform/api/window_control.h"
#include "shared/async/scheduler.h"
#include "shared/async/shared_future.h"
#include "shared/async/spawn.h"
#include "shared/async/with_timeout.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

#include <QCoreApplication>
#include <QPointer>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("TrayStore");

// Wraps the shared future in a task that withTimeout can take. The future is a by-value parameter,
// so it lives in the coroutine while it waits.
QCoro::Task<> initialised(SharedFuture<void> initialization)
{
    co_await initialization;
}

// Whether the window may go: the tunnel is down, or there is no engine that
// could still answer. An engine that never started, or does not answer the
// disconnect in time, does not keep the process alive.
QCoro::Task<bool> stopEngineForQuit(std::shared_ptr<VpnService> vpn, Scheduler &scheduler,
                                    std::chrono::milliseconds wait)
{
    // Both steps get the full wait, one after the other: with a wait of 5 s, quitting can take up
    // to about 10 s. Here a timeout and a failed start count the same, as there is no tunnel to
    // bring down.
    try {
        auto starting =
            withTimeout(scheduler, initialised(vpn->initialization()), wait, "the engine did not start in time");
        co_await std::move(starting);
    } catch (...) {
        Log::w(QStringLiteral("Quitting without a disconnect: the engine did not start"), kLogName);
        co_return true;
    }
    // Only the timeout is caught. Any other failure of the disconnect passes on to quitApp, which
    // reports it and leaves the window in place.
    try {
        auto disconnecting = withTimeout(scheduler, vpn->disconnectRequest(false), wait,
                                         "the engine did not answer the disconnect in time");
        co_await std::move(disconnecting);
    } catch (const TimeoutException &) {
        Log::w(QStringLiteral("Quitting: the engine did not answer the disconnect in time"), kLogName);
        co_return true;
    }
    // An answer alone is not enough: the window may go only if the status now reads disconnected.
    co_return vpn->vpnStatus() == VPNStatus::disconnected;
}

} // namespace

TrayStore::TrayStore(TrayStoreDependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    if (!dependencies_.scheduler)
        dependencies_.scheduler = &Scheduler::system();
}

TrayStore::~TrayStore()
{
    dispose();
}

// Requires dependencies_.tray, whereas the window and the language callback may be absent. The
// listener holds a QPointer, so a press that arrives after the store is gone does nothing.
QCoro::Task<> TrayStore::init()
{
    QPointer<TrayStore> self(this);
    platform::TrayIcon::Listener listener;
    listener.onIconPressed = [self] {
        if (self)
            spawn(self->showApp(), QStringLiteral("TrayStore.showApp"));
    };
    listener.onMenuItem = [self](const QString &key) {
        if (self)
            self->onMenuItem(key);
    };
    dependencies_.tray->setListener(std::move(listener));
    const VpnService *vpn = dependencies_.vpn.get();
    status_.setBinding([vpn] { return vpn->vpnStatusObs().value(); });
    const std::function<QString()> code = dependencies_.languageCode;
    // Without a callback the code is empty and the tray uses English. A language change triggers a
    // redraw only if the callback reads a bindable property.
    languageCode_.setBinding([code] { return code ? code() : QString(); });
    // Drawn by hand once, because the notifiers added below run only on later changes.
    draw();
    // From now on a hidden window can be brought back from the tray.
    if (dependencies_.window)
        dependencies_.window->setTrayShown(true);
    reactions_.push_back(status_.addNotifier([this] { draw(); }));
    reactions_.push_back(languageCode_.addNotifier([this] { draw(); }));
    co_return;
}

void TrayStore::draw()
{
    if (isDisposed_)
        return;
    const TrayContent content = trayContent(status_.value(), languageCode_.value());
    platform::TrayIcon &tray = *dependencies_.tray;
    tray.setIcon(kit::assetFile(content.iconAsset));
    tray.setToolTip(content.toolTip);
    tray.setContextMenu(content.menu);
}

void TrayStore::onMenuItem(const QString &key)
{
    if (key == u"show")
        spawn(showApp(), QStringLiteral("TrayStore.showApp"));
    else if (key == u"quit")
        spawn(quitApp(), QStringLiteral("TrayStore.quitApp"));
}

QCoro::Task<> TrayStore::showApp()
{
    if (dependencies_.window)
        dependencies_.window->show();
    co_return;
}

QCoro::Task<> TrayStore::hideApp()
{
    if (dependencies_.window)
        dependencies_.window->hide();
    co_return;
}

QCoro::Task<> TrayStore::nextFrame()
{
    // With no frame callback there is nothing to wait for, and quitting goes straight on.
    if (!dependencies_.afterFrame)
        co_return;
    SharedPromise<void> drawn;
    // The application, not the store, as the context: the wait always ends.
    dependencies_.afterFrame(QCoreApplication::instance(), [drawn]() mutable { drawn.setValue(); });
    SharedFuture<void> frame = drawn.future();
    co_await frame;
}

QCoro::Task<> TrayStore::quitApp()
{
    // A second quit while one is running is ignored, so the engine gets one disconnect at a time.
    if (isQuitting_.value())
        co_return;
    QPointer<TrayStore> self(this);
    // Everything needed after a suspension is copied now, including the translated error text,
    // because the store may be destroyed during the waits.
    auto vpn = dependencies_.vpn;
    auto window = dependencies_.window;
    auto navigation = dependencies_.navigation;
    Scheduler *scheduler = dependencies_.scheduler;
    const QString failedText = trayTexts(languageCode_.value()).vpnDisconnectFailed();
    {
        ActionGuard action;
        isQuitting_ = true;
    }
    try {
        // The window comes first, since stopping the engine can take a while and a failure is
        // reported in a snack bar inside it.
        auto showing = showApp();
        co_await std::move(showing);
        auto frame = nextFrame();
        co_await std::move(frame);
        auto stopping = stopEngineForQuit(vpn, *scheduler, dependencies_.quitEngineWait);
        const bool mayEnd = co_await std::move(stopping);
        if (mayEnd && window)
            window->destroy();
    } catch (...) {
        Log::e(QStringLiteral("Failed to quit application"), kLogName, ErrorObject::fromCurrentException());
        if (navigation)
            navigation->showSnackBar(failedText, SnackBarType::Error);
    }
    // Reached when the quit failed or was not allowed, too; clearing the flag lets the user try
    // again.
    if (self && !self->isDisposed_) {
        ActionGuard action;
        self->isQuitting_ = false;
    }
}

void TrayStore::dispose()
{
    if (isDisposed_)
        return;
    // Set first, so that a draw triggered during the teardown returns early and a second dispose
    // does nothing.
    isDisposed_ = true;
    reactions_.clear();
    if (dependencies_.tray) {
        dependencies_.tray->setListener({});
        // No icon that answers nothing is left behind.
        dependencies_.tray->hide();
    }
    // Takes back what init announced: without the icon, a hidden window could no longer be
    // reopened from the tray.
    if (dependencies_.window)
        dependencies_.window->setTrayShown(false);
}

} // namespace orlix
