#pragma once

#include "app/common_ui/app_enums.h"
#include "app/navigation/store_messages.h"
#include "app/services/user/account_vpn.h"
#include "shared/state/property_signals.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppNavigationService;
class MainService;
class TextLookup;
class UserService;

// The desktop main shell's state for the whole process: the open sidebar
// block and the selected menu rows (mirrored from MainService), the one inline
// dialog, and the account deletion behind its dialogs. A sidebar or menu
// choice becomes a route.
class MainStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(orlix::sidebar_items::SidebarItems navigationOpenBlock READ navigationOpenBlock NOTIFY
                   navigationOpenBlockChanged BINDABLE bindableNavigationOpenBlock)
    Q_PROPERTY(orlix::settings_menu_items::SettingsMenuItems settingsOpenMenu READ settingsOpenMenu NOTIFY
                   settingsOpenMenuChanged BINDABLE bindableSettingsOpenMenu)
    Q_PROPERTY(orlix::settings_menu_items::SettingsMenuItems personalSettingsOpenMenu READ personalSettingsOpenMenu
                   NOTIFY personalSettingsOpenMenuChanged BINDABLE bindablePersonalSettingsOpenMenu)
    Q_PROPERTY(int indexCurrentNavigationBlock READ indexCurrentNavigationBlock NOTIFY
                   indexCurrentNavigationBlockChanged BINDABLE bindableIndexCurrentNavigationBlock)
    Q_PROPERTY(
        int debugMenuRevision READ debugMenuRevision NOTIFY debugMenuRevisionChanged BINDABLE bindableDebugMenuRevision)
    Q_PROPERTY(bool isAuth READ isAuth NOTIFY isAuthChanged BINDABLE bindableIsAuth)
    Q_PROPERTY(bool isShowLogoutDialog READ isShowLogoutDialog NOTIFY isShowLogoutDialogChanged BINDABLE
                   bindableIsShowLogoutDialog)
    Q_PROPERTY(bool isShowDeleteAccountDialog READ isShowDeleteAccountDialog NOTIFY isShowDeleteAccountDialogChanged
                   BINDABLE bindableIsShowDeleteAccountDialog)
    Q_PROPERTY(bool isShowSentFeedbackDialog READ isShowSentFeedbackDialog NOTIFY isShowSentFeedbackDialogChanged
                   BINDABLE bindableIsShowSentFeedbackDialog)
    Q_PROPERTY(orlix::active_dialog::ActiveDialog activeDialog READ activeDialog NOTIFY activeDialogChanged BINDABLE
                   bindableActiveDialog)
    // The settings rows the shell shows: without the two log rows unless the
    // developer log switch is on, re-read at each debugMenuRevision.
    Q_PROPERTY(QVariantList visibleSettingsMenu READ visibleSettingsMenu NOTIFY visibleSettingsMenuChanged BINDABLE
                   bindableVisibleSettingsMenu)
    Q_PROPERTY(QVariantList personalSettingsMenu READ personalSettingsMenu CONSTANT FINAL)
    Q_PROPERTY(QVariantList sidebarItems READ sidebarItems CONSTANT FINAL)

public:
    struct Dependencies {
        std::shared_ptr<MainService> main;
        std::shared_ptr<UserService> users;
        std::shared_ptr<AppNavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
        AccountVpn vpn;
        // The VPN data of the main flow, and the catalogue: loaded again, or
        // only joined when the start-up's load runs or already brought it.
        std::function<QCoro::Task<>()> initVpnData;
        std::function<QCoro::Task<>()> initCatalog;
        std::function<QCoro::Task<>()> initCatalogUnlessLoaded;
        // The developer log switch, as it stands now.
        std::function<bool()> logsEnabled;
    };

    static const QList<SettingsMenuItems> &settingsMenuList();
    static const QList<SettingsMenuItems> &personalSettingsMenuList();
    static const QList<SidebarItems> &sidebarItemsList();
    // The route of a menu row; none for moreActions and exit.
    static std::optional<QString> routeOf(SettingsMenuItems item);
    // The settings rows shown with the developer log switch on or off.
    static QList<SettingsMenuItems> settingsMenuRows(bool logsEnabled);

    explicit MainStore(Dependencies dependencies, QObject *parent = nullptr);

    SidebarItems navigationOpenBlock() const { return navigationOpenBlock_; }
    SettingsMenuItems settingsOpenMenu() const { return settingsOpenMenu_; }
    SettingsMenuItems personalSettingsOpenMenu() const { return personalSettingsOpenMenu_; }
    int indexCurrentNavigationBlock() const { return indexCurrentNavigationBlock_; }
    int debugMenuRevision() const { return debugMenuRevision_; }
    bool isAuth() const { return isAuth_; }
    bool isShowLogoutDialog() const { return isShowLogoutDialog_; }
    bool isShowDeleteAccountDialog() const { return isShowDeleteAccountDialog_; }
    bool isShowSentFeedbackDialog() const { return isShowSentFeedbackDialog_; }
    ActiveDialog activeDialog() const { return activeDialog_; }
    QVariantList visibleSettingsMenu() const { return visibleSettingsMenu_; }
    QVariantList personalSettingsMenu() const;
    QVariantList sidebarItems() const;

    QBindable<SidebarItems> bindableNavigationOpenBlock() { return &navigationOpenBlock_; }
    QBindable<SettingsMenuItems> bindableSettingsOpenMenu() { return &settingsOpenMenu_; }
    QBindable<SettingsMenuItems> bindablePersonalSettingsOpenMenu() { return &personalSettingsOpenMenu_; }
    QBindable<int> bindableIndexCurrentNavigationBlock() { return &indexCurrentNavigationBlock_; }
    QBindable<int> bindableDebugMenuRevision() { return &debugMenuRevision_; }
    QBindable<bool> bindableIsAuth() { return &isAuth_; }
    QBindable<bool> bindableIsShowLogoutDialog() { return &isShowLogoutDialog_; }
    QBindable<bool> bindableIsShowDeleteAccountDialog() { return &isShowDeleteAccountDialog_; }
    QBindable<bool> bindableIsShowSentFeedbackDialog() { return &isShowSentFeedbackDialog_; }
    QBindable<ActiveDialog> bindableActiveDialog() { return &activeDialog_; }
    QBindable<QVariantList> bindableVisibleSettingsMenu() { return &visibleSettingsMenu_; }

    // The account load, then, only when signed in, the VPN data and the
    // catalogue. The main shell starts it each time it is entered.
    QCoro::Task<> init();
    Q_INVOKABLE void startInit();

    Q_INVOKABLE void setNavigationBlock(orlix::SidebarItems item, int index);
    Q_INVOKABLE void setSettingsNavigationMenu(orlix::SettingsMenuItems item);
    Q_INVOKABLE void setPersonalSettingsNavigationMenu(orlix::SettingsMenuItems item);

    // With a value the flag takes it, without one it flips; activeDialog
    // then follows that flag.
    void setIsShowLogoutDialog(std::optional<bool> value = std::nullopt);
    void setIsShowDeleteAccountDialog(std::optional<bool> value = std::nullopt);
    void setIsShowSentFeedbackDialog(std::optional<bool> value = std::nullopt);
    Q_INVOKABLE void toggleLogoutDialog() { setIsShowLogoutDialog(); }
    Q_INVOKABLE void toggleDeleteAccountDialog() { setIsShowDeleteAccountDialog(); }
    Q_INVOKABLE void toggleSentFeedbackDialog() { setIsShowSentFeedbackDialog(); }

    // Closes the dialog, stops a tunnel that is up or being made, and asks
    // the backend; when it took the request the e-mail-sent dialog shows.
    QCoro::Task<> deleteAccount();
    QCoro::Task<> closeAfterAccountDeletion();
    QCoro::Task<> openEmailAfterAccountDeletion();
    void closeAccountDeletionEmailSentDialog();
    Q_INVOKABLE void confirmDeleteAccount();
    Q_INVOKABLE void confirmCloseAfterAccountDeletion();

    Q_INVOKABLE void openSupport();
    QCoro::Task<bool> openWebsite();
    QCoro::Task<bool> openTelegramBot();
    QCoro::Task<bool> openContactEmail();
    Q_INVOKABLE void requestWebsite();
    Q_INVOKABLE void requestTelegramBot();
    Q_INVOKABLE void requestContactEmail();

    Q_INVOKABLE void bumpDebugRevision();

    // One line per mirrored value: "navigationOpenBlock: SidebarItems.home", …
    QString toString() const;

Q_SIGNALS:
    void navigationOpenBlockChanged();
    void settingsOpenMenuChanged();
    void personalSettingsOpenMenuChanged();
    void indexCurrentNavigationBlockChanged();
    void debugMenuRevisionChanged();
    void isAuthChanged();
    void isShowLogoutDialogChanged();
    void isShowDeleteAccountDialogChanged();
    void isShowSentFeedbackDialogChanged();
    void activeDialogChanged();
    void visibleSettingsMenuChanged();

private:
    void cleanShowAlertDialog();
    // Whether a signed-in stay has asked for the catalogue yet; shared with
    // the running init, which may outlive a test's store.
    std::shared_ptr<bool> catalogueAsked_ = std::make_shared<bool>(false);
    using LinkOpener = QCoro::Task<bool> (MainService::*)();
    // Opens through the service; anything but an opened link shows "Unable
    // to open the link" while the store is there.
    static QCoro::Task<bool> openLink(QPointer<MainStore> store, std::shared_ptr<MainService> main, LinkOpener open);

    Dependencies dependencies_;
    StoreMessages messages_;

    Q_OBJECT_BINDABLE_PROPERTY(MainStore, SidebarItems, navigationOpenBlock_)
    Q_OBJECT_BINDABLE_PROPERTY(MainStore, SettingsMenuItems, settingsOpenMenu_)
    Q_OBJECT_BINDABLE_PROPERTY(MainStore, SettingsMenuItems, personalSettingsOpenMenu_)
    Q_OBJECT_BINDABLE_PROPERTY(MainStore, int, indexCurrentNavigationBlock_)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(MainStore, int, debugMenuRevision_, 0)
    Q_OBJECT_BINDABLE_PROPERTY(MainStore, bool, isAuth_)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(MainStore, bool, isShowLogoutDialog_, false)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(MainStore, bool, isShowDeleteAccountDialog_, false)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(MainStore, bool, isShowSentFeedbackDialog_, false)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(MainStore, ActiveDialog, activeDialog_, ActiveDialog::None)
    Q_OBJECT_BINDABLE_PROPERTY(MainStore, QVariantList, visibleSettingsMenu_)
    PropertySignals signals_;
};

} // namespace orlix
