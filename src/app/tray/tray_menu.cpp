/*
 * Turns a VPN status and a language code into the icon, tooltip and menu of the tray. It keeps no
 * state, so TrayStore can call it again on each change and apply the whole result.
 */
#include "app/tray/tray_menu.h"

#include "app/l10n/app_localizations.h"

namespace orlix {

namespace {

QString stateTitle(VPNStatus status, const AppLocalizations &texts)
{
    switch (status) {
    case VPNStatus::connected:
        return texts.activeStateTitle();
    case VPNStatus::connecting:
        return texts.pendingStateTitle();
    case VPNStatus::disconnecting:
        return texts.disconnectingStateTitle();
    case VPNStatus::disconnected:
        return texts.deactivatedStateTitle();
    case VPNStatus::error:
        return texts.trayErrorState();
    }
    // Reached only by a value outside the enumeration, which is shown as deactivated.
    return texts.deactivatedStateTitle();
}

} // namespace

const AppLocalizations &trayTexts(const QString &languageCode)
{
    // The whole code is compared without regard to case: "RU" gives Russian, "de" gives English.
    return *AppLocalizations::forLanguage(languageCode.toLower() == u"ru" ? u"ru" : u"en");
}

TrayContent trayContent(VPNStatus status, const QString &languageCode)
{
    const AppLocalizations &texts = trayTexts(languageCode);
    TrayContent content;
    content.iconAsset = status == VPNStatus::connected ? QStringLiteral("assets/images/logo_menu_bar_connect.png")
                                                       : QStringLiteral("assets/images/logo_menu_bar_disconnect.png");
    content.toolTip = QStringLiteral("OrlixVPN");
    using platform::TrayMenuItem;
    // The keys "show" and "quit" must match those in TrayStore::onMenuItem. The status line has an
    // empty key, which matches no action there.
    content.menu = {TrayMenuItem::line({}, QStringLiteral("VPN: ") + stateTitle(status, texts), false),
                    TrayMenuItem::separatorLine(), TrayMenuItem::line(QStringLiteral("show"), texts.trayOpenApp()),
                    TrayMenuItem::separatorLine(), TrayMenuItem::line(QStringLiteral("quit"), texts.trayQuitApp())};
    return content;
}

} // namespace orlix
