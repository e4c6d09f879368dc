#pragma once

#include "app/common_ui/app_enums.h"
#include "app/services/main/outside_links.h"

#include <QCoroTask>
#include <QProperty>
#include <QUrl>

#include <functional>
#include <memory>

namespace orlix {

namespace app {
struct AppUseCases;
}

// The desktop shell's state that outlives each shell: the open sidebar block
// and the selected rows of the two menus; and the outside links of the
// contacts and settings screens.
class MainService {
public:
    // Hands an address to the desktop; false when nothing took it. May throw.
    using UrlLauncher = std::function<bool(const QUrl &)>;

    struct Dependencies {
        std::shared_ptr<app::AppUseCases> useCases;
        std::shared_ptr<const ExternalLinkSource> links;
        OutsideAddresses addresses;
        UrlLauncher launch;
    };

    explicit MainService(Dependencies dependencies);

    // Made as the locator makes it: the sign-in check starts at once.
    static std::shared_ptr<MainService> createStarted(Dependencies dependencies);

    const QProperty<bool> &isAuth() const { return isAuth_; }
    const QProperty<int> &indexCurrentNavigationBlock() const { return indexCurrentNavigationBlock_; }
    const QProperty<SidebarItems> &navigationOpenBlock() const { return navigationOpenBlock_; }
    const QProperty<SettingsMenuItems> &settingsOpenMenu() const { return settingsOpenMenu_; }
    const QProperty<SettingsMenuItems> &personalSettingsOpenMenu() const { return personalSettingsOpenMenu_; }

    void setNavigationBlock(SidebarItems item, int index);
    void setSettingsNavigationMenu(SettingsMenuItems item);
    void setPersonalSettingsNavigationMenu(SettingsMenuItems item);

    QCoro::Task<> fetchIsAuth();

    QCoro::Task<bool> openMoreActions();
    QCoro::Task<bool> openWebsite();
    QCoro::Task<bool> openTelegramBot();
    // The support address in the mail application, else the web-mail
    // compose page addressed to it.
    QCoro::Task<bool> openContactEmail();
    // A new message without recipient in the mail application; a failure
    // (nothing took it, or the launcher threw) reaches the caller.
    QCoro::Task<> openEmailApp();
    // Opens an outside page (https or the messenger scheme only); false when
    // it is not one, nothing took it, or the launcher threw (logged).
    QCoro::Task<bool> openExternalUrl(QUrl url);

    // The web-mail compose page addressed to the support address.
    QUrl webMailComposeUrl() const;

private:
    QCoro::Task<bool> openLink(OutsideLink link, QString fallback);
    bool launchLogged(const QUrl &url);

    Dependencies dependencies_;
    QProperty<bool> isAuth_{false};
    QProperty<int> indexCurrentNavigationBlock_{0};
    QProperty<SidebarItems> navigationOpenBlock_{SidebarItems::Home};
    QProperty<SettingsMenuItems> settingsOpenMenu_{SettingsMenuItems::Settings};
    QProperty<SettingsMenuItems> personalSettingsOpenMenu_{SettingsMenuItems::Refferals};
};

} // namespace orlix
