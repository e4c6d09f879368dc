/*
 * Backs the main shell: its menus, sidebar, dialogs and outside links. Choosing a page closes the
 * open dialog, records the choice in MainService and navigates; the recorded choice comes back
 * through the bindings made in the constructor. The dialog flags and activeDialog_ are written
 * here directly and change together in the setters. Longer work runs in coroutines that hold the
 * services they need, since the store may be destroyed while they wait, and the start, confirm and
 * request methods launch them through spawn for callers that cannot await.
 */
#include "app/stores/main_store.h"

#include "app/navigation/app_navigation_service.h"
#include "app/navigation/unopened_link.h"
#include "app/router/router.h"
#include "app/services/main/main_service.h"
#include "app/services/user/user_service.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

#include <QPointer>
#include <QVariantMap>

#include <utility>

namespace orlix {

namespace {

template <typename T>
QVariantList asVariants(const QList<T> &items)
{
    QVariantList list;
    for (T item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

const QList<SettingsMenuItems> &MainStore::settingsMenuList()
{
    // The first row is also where the sidebar's Settings entry leads, so the list must not be
    // empty, and a new first row changes that target.
    static const QList<SettingsMenuItems> rows{SettingsMenuItems::Settings,  SettingsMenuItems::Faq,
                                               SettingsMenuItems::Contacts,  SettingsMenuItems::Support,
                                               SettingsMenuItems::About,     SettingsMenuItems::AppLogs,
                                               SettingsMenuItems::EngineLogs};
    return rows;
}

const QList<SettingsMenuItems> &MainStore::personalSettingsMenuList()
{
    // Refferals comes first and is therefore the page that the sidebar's PersonalSettings entry
    // opens. Exit is a row without a route.
    static const QList<SettingsMenuItems> rows{SettingsMenuItems::Refferals, SettingsMenuItems::Devices,
                                               SettingsMenuItems::ConnectionHistory, SettingsMenuItems::Account,
                                               SettingsMenuItems::Exit};
    return rows;
}

const QList<SidebarItems> &MainStore::sidebarItemsList()
{
    static const QList<SidebarItems> items{SidebarItems::Home, SidebarItems::Servers, SidebarItems::Settings,
                                           SidebarItems::PersonalSettings};
    return items;
}

std::optional<QString> MainStore::routeOf(SettingsMenuItems item)
{
    switch (item) {
    case SettingsMenuItems::Settings:
        return QStringLiteral("/settings_route");
    case SettingsMenuItems::SettingsList:
        return QStringLiteral("/settings");
    case SettingsMenuItems::PersonalSettingsList:
        return QStringLiteral("/personal_settings");
    case SettingsMenuItems::Faq:
        return QStringLiteral("/faq");
    case SettingsMenuItems::Contacts:
        return QStringLiteral("/contact");
    case SettingsMenuItems::Support:
        return QStringLiteral("/support");
    case SettingsMenuItems::About:
        return QStringLiteral("/about_us");
    case SettingsMenuItems::AppLogs:
        return QStringLiteral("/app_logs");
    case SettingsMenuItems::EngineLogs:
        return QStringLiteral("/v2ray_logs");
    case SettingsMenuItems::Refferals:
        return QStringLiteral("/refferals");
    case SettingsMenuItems::Devices:
        return QStringLiteral("/device_sessions");
    case SettingsMenuItems::ConnectionHistory:
        return QStringLiteral("/connection_history");
    case SettingsMenuItems::Account:
        return QStringLiteral("/account");
    // No page belongs to these two. setSettingsNavigationMenu handles MoreActions before it asks
    // for a route, and Exit gets none.
    case SettingsMenuItems::MoreActions:
    case SettingsMenuItems::Exit:
        break;
    }
    return std::nullopt;
}

QList<SettingsMenuItems> MainStore::settingsMenuRows(bool logsEnabled)
{
    // A copy, so that removing rows leaves the static list as it is. With the logs off, the seven
    // rows become five.
    QList<SettingsMenuItems> rows = settingsMenuList();
    if (!logsEnabled)
        rows.removeIf([](SettingsMenuItems item) {
            return item == SettingsMenuItems::AppLogs || item == SettingsMenuItems::EngineLogs;
        });
    return rows;
}

MainStore::MainStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies)), messages_(dependencies_.navigation, dependencies_.texts)
{
    signals_.connect(navigationOpenBlock_, this, &MainStore::navigationOpenBlockChanged);
    signals_.connect(settingsOpenMenu_, this, &MainStore::settingsOpenMenuChanged);
    signals_.connect(personalSettingsOpenMenu_, this, &MainStore::personalSettingsOpenMenuChanged);
    signals_.connect(indexCurrentNavigationBlock_, this, &MainStore::indexCurrentNavigationBlockChanged);
    signals_.connect(debugMenuRevision_, this, &MainStore::debugMenuRevisionChanged);
    signals_.connect(isAuth_, this, &MainStore::isAuthChanged);
    signals_.connect(isShowLogoutDialog_, this, &MainStore::isShowLogoutDialogChanged);
    signals_.connect(isShowDeleteAccountDialog_, this, &MainStore::isShowDeleteAccountDialogChanged);
    signals_.connect(isShowSentFeedbackDialog_, this, &MainStore::isShowSentFeedbackDialogChanged);
    signals_.connect(activeDialog_, this, &MainStore::activeDialogChanged);
    signals_.connect(visibleSettingsMenu_, this, &MainStore::visibleSettingsMenuChanged);

    // Writes go to the service and come back through these bindings.
    MainService *service = dependencies_.main.get();
    navigationOpenBlock_.setBinding([service] { return service->navigationOpenBlock().value(); });
    settingsOpenMenu_.setBinding([service] { return service->settingsOpenMenu().value(); });
    personalSettingsOpenMenu_.setBinding([service] { return service->personalSettingsOpenMenu().value(); });
    indexCurrentNavigationBlock_.setBinding([service] { return service->indexCurrentNavigationBlock().value(); });
    isAuth_.setBinding([service] { return service->isAuth().value(); });
    // The switch itself is no property: the revision says when to read it again.
    const std::function<bool()> logsEnabled = dependencies_.logsEnabled;
    visibleSettingsMenu_.setBinding([this, logsEnabled] {
        // The value is not used, but reading it makes the revision a dependency of this binding.
        // Without the read, bumpDebugRevision would not rebuild the rows.
        debugMenuRevision_.value();
        // A logsEnabled function that was not supplied counts as logs off.
        return asVariants(settingsMenuRows(logsEnabled && logsEnabled()));
    });
}

QVariantList MainStore::personalSettingsMenu() const
{
    return asVariants(personalSettingsMenuList());
}

QVariantList MainStore::sidebarItems() const
{
    return asVariants(sidebarItemsList());
}

QCoro::Task<> MainStore::init()
{
    // The store lives for the whole process; the service pointers are held
    // anyway, so a test's store may go first.
    std::shared_ptr<UserService> users = dependencies_.users;
    // The functions are copied before the first await, so that nothing further down has to read a
    // member of the store.
    const std::function<QCoro::Task<>()> initVpnData = dependencies_.initVpnData;
    const std::function<QCoro::Task<>()> reloadCatalog = dependencies_.initCatalog;
    const std::function<QCoro::Task<>()> joinCatalog = dependencies_.initCatalogUnlessLoaded;
    // Shared ownership lets the flag be read and set below even after the store is gone.
    const std::shared_ptr<bool> catalogueAsked = catalogueAsked_;
    auto loading = users->init();
    co_await std::move(loading);
    // Leaving here keeps the catalogue flag untouched, so a start without a session does not use
    // up the first signed-in run.
    if (!users->hasActiveSession().value())
        co_return;
    if (initVpnData) {
        auto vpn = initVpnData();
        co_await std::move(vpn);
    }
    // The first signed-in stay finds the catalogue that the start-up loaded
    // moments ago; each later one (a new sign-in) loads it again.
    const bool reload = std::exchange(*catalogueAsked, true) || !joinCatalog;
    // On the first signed-in run the exchange gives false, so joinCatalog is used if there is one;
    // from the second run on it gives true and reloadCatalog is used. Without joinCatalog the
    // first run reloads too. If the chosen function is not set, the step is skipped.
    if (const auto &initCatalog = reload ? reloadCatalog : joinCatalog) {
        auto catalog = initCatalog();
        co_await std::move(catalog);
    }
}

void MainStore::startInit()
{
    spawn(init(), QStringLiteral("the main shell's data"));
}

void MainStore::setNavigationBlock(SidebarItems item, int index)
{
    cleanShowAlertDialog();
    dependencies_.main->setNavigationBlock(item, index);
    switch (item) {
    case SidebarItems::Home:
        dependencies_.navigation->go(QStringLiteral("/home"), QVariantMap{{QStringLiteral("isNotBackground"), true}});
        break;
    case SidebarItems::Servers:
        dependencies_.navigation->go(QStringLiteral("/servers"));
        break;
    case SidebarItems::Settings:
        // Goes through the menu's own setter, so the first row is recorded as the menu's choice
        // and its route is opened: Settings, at "/settings_route".
        setSettingsNavigationMenu(settingsMenuList().first());
        break;
    case SidebarItems::PersonalSettings:
        // The same for the personal menu, which ends at "/refferals".
        setPersonalSettingsNavigationMenu(personalSettingsMenuList().first());
        break;
    }
}

void MainStore::setSettingsNavigationMenu(SettingsMenuItems item)
{
    cleanShowAlertDialog();
    // Handled before anything is recorded, so the menu keeps its current row while the link opens.
    if (item == SettingsMenuItems::MoreActions) {
        spawn(openLink(this, dependencies_.main, &MainService::openMoreActions), QStringLiteral("the plans link"));
        return;
    }
    const std::optional<QString> route = routeOf(item);
    if (!route)
        return;
    dependencies_.main->setSettingsNavigationMenu(item);
    dependencies_.navigation->go(*route, QVariantMap{{QStringLiteral("isNotBackground"), false}});
}

void MainStore::setPersonalSettingsNavigationMenu(SettingsMenuItems item)
{
    cleanShowAlertDialog();
    const std::optional<QString> route = routeOf(item);
    // Exit ends here: the dialogs are closed, but the recorded row and the page stay as they were.
    if (!route)
        return;
    dependencies_.main->setPersonalSettingsNavigationMenu(item);
    dependencies_.navigation->go(*route);
}

void MainStore::setIsShowLogoutDialog(std::optional<bool> value)
{
    ActionGuard action;
    // No value means toggle, so a shown dialog is hidden and a hidden one is shown.
    isShowLogoutDialog_ = value.value_or(!isShowLogoutDialog_.value());
    // Read after the write above, so it follows the new value. Hiding sets None whichever dialog
    // was active, not only this one.
    activeDialog_ = isShowLogoutDialog_.value() ? ActiveDialog::Logout : ActiveDialog::None;
}

void MainStore::setIsShowDeleteAccountDialog(std::optional<bool> value)
{
    ActionGuard action;
    isShowDeleteAccountDialog_ = value.value_or(!isShowDeleteAccountDialog_.value());
    activeDialog_ = isShowDeleteAccountDialog_.value() ? ActiveDialog::DeleteAccount : ActiveDialog::None;
}

void MainStore::setIsShowSentFeedbackDialog(std::optional<bool> value)
{
    ActionGuard action;
    isShowSentFeedbackDialog_ = value.value_or(!isShowSentFeedbackDialog_.value());
    activeDialog_ = isShowSentFeedbackDialog_.value() ? ActiveDialog::Feedback : ActiveDialog::None;
}

void MainStore::cleanShowAlertDialog()
{
    ActionGuard action;
    // The false is needed, since an empty value would toggle and open the dialogs that are closed.
    // Afterwards activeDialog_ is None, even if it named DeleteAccountEmailSent, which none of the
    // three flags covers.
    setIsShowLogoutDialog(false);
    setIsShowDeleteAccountDialog(false);
    setIsShowSentFeedbackDialog(false);
}

QCoro::Task<> MainStore::deleteAccount()
{
    // The store may be destroyed during the waits below; the pointer then turns null and the last
    // step is left out.
    QPointer<MainStore> self(this);
    setIsShowDeleteAccountDialog(false);
    const AccountVpn vpn = dependencies_.vpn;
    std::shared_ptr<UserService> users = dependencies_.users;
    // The VPN is stopped before the deletion is requested. If stopping throws, the coroutine ends
    // here and no deletion is requested.
    auto stopping = vpn.stopBeforeSignOut();
    co_await std::move(stopping);
    auto deleting = users->deleteAccount();
    const bool requested = co_await std::move(deleting);
    // A refused request shows no further dialog; the confirmation was already closed at the start.
    if (requested && self)
        self->activeDialog_ = ActiveDialog::DeleteAccountEmailSent;
}

QCoro::Task<> MainStore::closeAfterAccountDeletion()
{
    // Done before the wait, so that nothing after the sign-out has to touch the store.
    closeAccountDeletionEmailSentDialog();
    std::shared_ptr<UserService> users = dependencies_.users;
    auto reauth = users->forceReauth();
    co_await std::move(reauth);
}

QCoro::Task<> MainStore::openEmailAfterAccountDeletion()
{
    closeAccountDeletionEmailSentDialog();
    std::shared_ptr<UserService> users = dependencies_.users;
    std::shared_ptr<MainService> main = dependencies_.main;
    // A mail app that fails to open must not stop the sign-out. The exception is kept, forceReauth
    // is awaited, and only then is it thrown on. C++ allows no co_await inside a catch block, so
    // the sign-out has to stand after it. If forceReauth throws as well, its exception is the one
    // the caller sees.
    std::exception_ptr failure;
    try {
        auto opening = main->openEmailApp();
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
        // Said before the sign-out takes this store's shell away.
        showUnopenedLink(messages_);
    }
    auto reauth = users->forceReauth();
    co_await std::move(reauth);
    if (failure)
        std::rethrow_exception(failure);
}

void MainStore::closeAccountDeletionEmailSentDialog()
{
    // This dialog has no flag of its own, so only activeDialog_ needs resetting.
    activeDialog_ = ActiveDialog::None;
}

void MainStore::confirmDeleteAccount()
{
    spawn(deleteAccount(), QStringLiteral("the account deletion"));
}

void MainStore::confirmCloseAfterAccountDeletion()
{
    spawn(closeAfterAccountDeletion(), QStringLiteral("the sign-out after the account deletion"));
}

void MainStore::openSupport()
{
    // Takes the same path as the menu row, so open dialogs are closed and Support is recorded as
    // the menu's choice.
    setSettingsNavigationMenu(SettingsMenuItems::Support);
}

QCoro::Task<bool> MainStore::openWebsite()
{
    // Hands the task straight to the caller instead of awaiting it here, so no coroutine of this
    // method depends on the store.
    return openLink(this, dependencies_.main, &MainService::openWebsite);
}

QCoro::Task<bool> MainStore::openTelegramBot()
{
    return openLink(this, dependencies_.main, &MainService::openTelegramBot);
}

QCoro::Task<bool> MainStore::openContactEmail()
{
    return openLink(this, dependencies_.main, &MainService::openContactEmail);
}

void MainStore::requestWebsite()
{
    spawn(openWebsite(), QStringLiteral("the web site"));
}

void MainStore::requestTelegramBot()
{
    spawn(openTelegramBot(), QStringLiteral("the support bot"));
}

void MainStore::requestContactEmail()
{
    spawn(openContactEmail(), QStringLiteral("the support e-mail"));
}

void MainStore::bumpDebugRevision()
{
    // The number has no meaning beyond being different: the change makes the visibleSettingsMenu_
    // binding ask logsEnabled again.
    debugMenuRevision_ = debugMenuRevision_.value() + 1;
}

// The one path for the plans, site, bot and e-mail links; `open` selects the MainService method to
// call. The parameters are taken by value and so live in the coroutine's frame: the service stays
// alive until the link is handled, while the store is only watched.
QCoro::Task<bool> MainStore::openLink(QPointer<MainStore> store, std::shared_ptr<MainService> main, LinkOpener open)
{
    auto opening = (main.get()->*open)();
    const bool opened = co_await std::move(opening);
    // The message is shown through the store and is dropped when the store is gone, but the caller
    // still gets the result. An exception from the opener skips the message and reaches the
    // caller.
    if (!opened && store)
        showUnopenedLink(store->messages_);
    co_return opened;
}

QString MainStore::toString() const
{
    // The enum overloads are called with their namespace because this member function of the same
    // name hides them. The dialog state is not part of the text.
    return QStringLiteral("navigationOpenBlock: %1\nsettingsOpenMenu: %2\npersonalSettingsOpenMenu: %3\n"
                          "indexCurrentNavigationBlock: %4\ndebugMenuRevision: %5\nisAuth: %6")
        .arg(orlix::toString(navigationOpenBlock()), orlix::toString(settingsOpenMenu()),
             orlix::toString(personalSettingsOpenMenu()), QString::number(indexCurrentNavigationBlock()),
             QString::number(debugMenuRevision()), yesNo(isAuth()));
}

} // namespace orlix
