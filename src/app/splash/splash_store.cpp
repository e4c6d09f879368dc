/*
 * Drives the app from launch to its first real page. The constructor waits for the language, then
 * a single-flight run goes through notification setup, VPN initialization, the version check and
 * the stored sign-in flags, and ends in a forced update, the greeting or the internet check. That
 * check opens the main route, shows the retry state or asks to disconnect the VPN; a retry or a
 * disconnect leads back into it. Steps are coroutines that may outlive the store, so they watch it
 * through a QPointer or hold copies of what they need.
 */
#include "app/splash/splash_store.h"

#include "app/services/locale/locale_service.h"
#include "app/splash/no_internet_dialog_model.h"
#include "shared/async/scheduler.h"
#include "shared/async/spawn.h"
#include "shared/async/with_timeout.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

#include <QVariantMap>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("SplashStore");
const QString kNotificationsLogName = QStringLiteral("notifications");

// Wraps the shared future in a task whose frame owns it for the length of the wait.
QCoro::Task<> awaitVpn(SharedFuture<void> initialization)
{
    co_await initialization;
}

} // namespace

SplashStore::SplashStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    // The bindings capture raw pointers. dependencies_ owns their targets and is declared before
    // the bound properties, so it is destroyed after them.
    const SplashAuth *auth = dependencies_.auth.get();
    isAuth_.setBinding([auth] { return auth->isAuth().value(); });
    isShowPrivacy_.setBinding([auth] { return auth->isShowPrivacy().value(); });
    const LocaleService *locale = dependencies_.locale.get();
    spawn(dependencies_.locale->init(), QStringLiteral("LocaleService.init"));
    languageLoading_.setBinding([locale] { return locale->isLoadingLocale().value(); });
    // The notifier must be kept in a member, because destroying it ends the subscription.
    languageReaction_ = languageLoading_.addNotifier([this] {
        if (!languageLoading_.value())
            spawn(loadData(), QStringLiteral("the splash flow"));
    });
    // A language read before the reaction existed fires it now.
    if (!languageLoading_.value())
        spawn(loadData(), QStringLiteral("the splash flow"));
}

QCoro::Task<> SplashStore::loadData()
{
    // The language reaction and requestPermissions() can both ask for a run; going through the
    // single flight keeps two flows from navigating at once.
    auto running = loadData_.run([this] { return flow(); });
    co_await std::move(running);
}

// Every step below may resume after the store is gone (a quit, a test's
// teardown): each keeps its own copy of the neighbours and touches the store
// only while `self` says it still exists.
QCoro::Task<> SplashStore::flow()
{
    QPointer<SplashStore> self(this);
    const Dependencies deps = dependencies_;
    try {
        // Setup may take up to 10 seconds. A timeout or failure is logged and the flow goes on, so
        // notifications cannot block the launch.
        auto setup = withTimeout(*deps.scheduler, deps.setupNotifications(), kNotificationSetupLimit);
        co_await std::move(setup);
    } catch (const TimeoutException &) {
        Log::e(QStringLiteral("Notification setup timed out during app startup"), kNotificationsLogName,
               ErrorObject::fromCurrentException(), std::nullopt, false);
    } catch (...) {
        Log::e(QStringLiteral("Notification setup failed during app startup"), kNotificationsLogName,
               ErrorObject::fromCurrentException());
    }
    // A failed VPN start is logged and does not stop the flow either.
    try {
        auto vpn = awaitVpn(deps.vpn->initialization());
        co_await std::move(vpn);
    } catch (...) {
        Log::e(QStringLiteral("VPN initialization failed during app startup"), kLogName,
               ErrorObject::fromCurrentException());
    }
    auto checking = deps.checkVersion();
    const VersionCheckData version = co_await std::move(checking);
    if (!self)
        co_return;
    // A forced update ends the run here, before the sign-in flags or the internet are looked at.
    if (version.result == VersionCheckResult::forceUpdate) {
        deps.navigation->go(QStringLiteral("/force_update"), QVariant::fromValue(version));
        co_return;
    }
    // The offer is set aside until a page has been opened. A new check without a soft update
    // clears one left by an earlier run.
    pendingSoftUpdate_ = version.result == VersionCheckResult::softUpdate ? std::optional(version) : std::nullopt;
    // The sign-in and privacy flags as stored, not their initial values.
    auto authLoaded = deps.auth->loaded();
    co_await std::move(authLoaded);
    if (!self)
        co_return;
    // With the terms waiting, no internet check is made in this run. acceptTerms() leads to the
    // notification page, and allowNotifications() from there starts the flow again.
    if (isShowPrivacy_.value()) {
        deps.navigation->go(QStringLiteral("/greeting"));
        auto offering = showPendingSoftUpdate();
        co_await std::move(offering);
        co_return;
    }
    auto checkingInternet = checkInternetOnEnter();
    co_await std::move(checkingInternet);
}

QCoro::Task<std::optional<bool>> SplashStore::askInternet()
{
    QPointer<SplashStore> self(this);
    const auto internet = dependencies_.internet;
    auto asking = internet->isInternetAvailable();
    const bool online = co_await std::move(asking);
    // There are three outcomes: true, false, or none if the store is gone. Callers must test for
    // none before they touch a member.
    co_return self ? std::optional(online) : std::nullopt;
}

QCoro::Task<> SplashStore::checkInternetOnEnter()
{
    auto asking = askInternet();
    const std::optional<bool> online = co_await std::move(asking);
    if (!online)
        co_return;
    if (*online) {
        auto opening = openRoute();
        co_await std::move(opening);
        co_return;
    }
    // Being offline with the VPN in any state but disconnected brings up the question instead of
    // the retry state.
    if (dependencies_.vpn->vpnStatus() == VPNStatus::disconnected) {
        showNoInternet();
        co_return;
    }
    auto asked = askToDisconnect();
    co_await std::move(asked);
}

void SplashStore::showNoInternet()
{
    ActionGuard action;
    hasNoInternet_ = true;
    // Also ends a retry in progress, since refresh() leaves the flag raised while it asks.
    isRetrying_ = false;
}

// Static with its own QPointer, because the store may go while the VPN disconnects. The pointer
// must be valid on entry: it is used before the first wait, and the dialog's action checks it just
// before the call.
QCoro::Task<> SplashStore::disconnectAndCheck(QPointer<SplashStore> self)
{
    auto disconnecting = self->dependencies_.vpn->disconnectRequest();
    co_await std::move(disconnecting);
    if (!self)
        co_return;
    // If the check fails again, a VPN now disconnected leads to the retry state, and any other
    // status asks the question once more.
    auto again = self->checkInternetOnEnter();
    co_await std::move(again);
}

QCoro::Task<> SplashStore::askToDisconnect()
{
    QPointer<SplashStore> self(this);
    // The view shows the dialog's own texts, in the interface language.
    NavigationService::DialogBuilder builder = [self](QObject *context) -> QObject * {
        return new NoInternetDialogModel(
            QString(), QString(),
            [self] {
                if (!self)
                    return;
                // The dialog is closed before the work starts, because the new check may open
                // another page or dialog that a later pop would hit instead.
                self->dependencies_.navigation->pop();
                spawn(disconnectAndCheck(self), QStringLiteral("disconnecting the VPN to check the internet"));
            },
            context,
            [self] {
                if (!self)
                    return;
                self->dependencies_.navigation->pop();
                self->showNoInternet();
            });
    };
    // A click beside it must not dismiss it: neither action would run and the
    // splash would be left with neither a way forward nor a retry.
    auto showing = dependencies_.navigation->showAlertDialog(std::move(builder), false);
    co_await std::move(showing);
}

QCoro::Task<> SplashStore::openRoute()
{
    QPointer<SplashStore> self(this);
    co_await dependencies_.scheduler->delay(kRouteDelay);
    if (!self)
        co_return;
    // The flag is read after the two-second delay, so a sign-in change during it still decides the
    // page.
    if (isAuth_.value())
        dependencies_.navigation->go(QStringLiteral("/home"), QVariantMap{{QStringLiteral("isNotBackground"), true}});
    else
        dependencies_.navigation->go(QStringLiteral("/auth"));
    // Comes after go(), so that the offer opens over the new page and not over the splash.
    auto offering = showPendingSoftUpdate();
    co_await std::move(offering);
}

QCoro::Task<> SplashStore::showPendingSoftUpdate()
{
    if (!pendingSoftUpdate_)
        co_return;
    // The offer is taken out before the first wait, so a second call finds nothing and cannot show
    // it twice. From the wait on only locals are used, which is why the store is not checked
    // again.
    const VersionCheckData data = *std::exchange(pendingSoftUpdate_, std::nullopt);
    const auto show = dependencies_.showSoftUpdateDialog;
    auto frame = dependencies_.navigation->nextFrame();
    co_await std::move(frame);
    auto showing = show(data);
    co_await std::move(showing);
}

QCoro::Task<> SplashStore::refresh()
{
    {
        // The inner block ends the guard before the coroutine first suspends.
        ActionGuard action;
        isRetrying_ = true;
    }
    QPointer<SplashStore> self(this);
    auto asking = askInternet();
    const std::optional<bool> online = co_await std::move(asking);
    if (!online)
        co_return;
    if (!*online) {
        showNoInternet();
        co_return;
    }
    // The catalogue is reloaded while isRetrying_ is still set, so the retry shows as running
    // until the reload is done.
    const auto reload = dependencies_.reloadCatalogue;
    auto reloading = reload();
    co_await std::move(reloading);
    if (!self)
        co_return;
    {
        ActionGuard action;
        hasNoInternet_ = false;
        isRetrying_ = false;
    }
    // Asks for the internet a second time, so a connection lost during the reload returns to the
    // retry state or the question.
    auto checking = checkInternetOnEnter();
    co_await std::move(checking);
}

QCoro::Task<> SplashStore::saveSpParam()
{
    // The copy lets the navigation happen even if the store goes during the save. If the save
    // throws, the page does not change.
    const auto navigation = dependencies_.navigation;
    auto saving = dependencies_.auth->saveSpParam();
    co_await std::move(saving);
    navigation->go(QStringLiteral("/notif_permit"));
}

void SplashStore::openDocumentsScreen(const QString &contentKey, const QString &title)
{
    dependencies_.navigation->push(
        QStringLiteral("/agreement"),
        QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("contentKey"), contentKey}});
}

QCoro::Task<> SplashStore::requestPermissions()
{
    QPointer<SplashStore> self(this);
    auto asking = dependencies_.requestNotificationPermissions();
    co_await std::move(asking);
    if (!self)
        co_return;
    dependencies_.navigation->go(QStringLiteral("/splash"));
    // Changing the page does not start the flow, as the constructor's reaction fires on a language
    // change only. It is spawned, so this task ends without waiting for the run.
    spawn(loadData(), QStringLiteral("the splash flow"));
}

void SplashStore::retry()
{
    spawn(refresh(), QStringLiteral("SplashStore.refresh"));
}

void SplashStore::acceptTerms()
{
    spawn(saveSpParam(), QStringLiteral("SplashStore.saveSpParam"));
}

void SplashStore::openDocument(const QString &contentKey, const QString &title)
{
    openDocumentsScreen(contentKey, title);
}

void SplashStore::allowNotifications()
{
    spawn(requestPermissions(), QStringLiteral("SplashStore.requestPermissions"));
}

} // namespace orlix
