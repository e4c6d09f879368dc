#pragma once

#include "app/services/vpn_connection/vpn_status.h"
#include "platform/api/tray_icon.h"

#include <QList>
#include <QString>

namespace orlix {

class AppLocalizations;

// What the tray shows for one status in one interface language.
struct TrayContent {
    QString iconAsset;
    QString toolTip;
    QList<platform::TrayMenuItem> menu;
};

// The tray speaks Russian when the interface language is Russian and English
// in every other language.
const AppLocalizations &trayTexts(const QString &languageCode);

TrayContent trayContent(VPNStatus status, const QString &languageCode);

} // namespace orlix
