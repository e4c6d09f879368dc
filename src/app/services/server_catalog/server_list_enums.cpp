/*
 * Turns the server list's enum values into what the interface needs: titles and spoken texts from
 * the given localizations, asset paths for the speed badge, and fixed names through toString().
 * The functions keep no state. serverRowName() builds on speedName(), so a row is read out with
 * the same speed words as its badge.
 */
#include "app/services/server_catalog/server_list_enums.h"

#include "app/l10n/app_localizations.h"

namespace orlix {

QString fetchName(TabVariantServers tab, const AppLocalizations &texts)
{
    return tab == TabVariantServers::country ? texts.text(TextKey::countyTitle) : texts.text(TextKey::favouriteTitle);
}

// The switch names each level and has no default label, so a compiler that checks enum switches
// can point out a newly added one. `empty` and `low` leave the switch and share the last path.
QString iconPath(LevelConnectedVpn level)
{
    switch (level) {
    case LevelConnectedVpn::medium:
        return QStringLiteral("assets/icons/medium_vpn_connection.svg");
    case LevelConnectedVpn::high:
        return QStringLiteral("assets/icons/high_vpn_connection.svg");
    case LevelConnectedVpn::empty:
    case LevelConnectedVpn::low:
        break;
    }
    return QStringLiteral("assets/icons/low_vpn_connection.svg");
}

// Unlike iconPath(), this keeps `empty` apart from `low`: a server without a test is read out as
// unknown, not as slow.
QString speedName(LevelConnectedVpn level, const AppLocalizations &texts)
{
    switch (level) {
    case LevelConnectedVpn::low:
        return texts.text(TextKey::speedLowTitle);
    case LevelConnectedVpn::medium:
        return texts.text(TextKey::speedMediumTitle);
    case LevelConnectedVpn::high:
        return texts.text(TextKey::speedHighTitle);
    case LevelConnectedVpn::empty:
        break;
    }
    return texts.text(TextKey::speedUnknownTitle);
}

// The speed part is always added, so a non-VIP server without a test reads as the country, a comma
// and the unknown-speed title. The country name is used as given, even when empty.
QString serverRowName(const QString &countryName, bool isVip, LevelConnectedVpn level, const AppLocalizations &texts)
{
    QStringList parts{countryName};
    if (isVip)
        parts << QStringLiteral("VIP");
    parts << speedName(level, texts);
    return parts.join(QStringLiteral(", "));
}

QString toString(TabVariantServers value)
{
    return value == TabVariantServers::country ? QStringLiteral("TabVariantServers.country")
                                               : QStringLiteral("TabVariantServers.favourites");
}

// `free` shares the final return, which also answers for a value outside the enum.
QString toString(ServerType value)
{
    switch (value) {
    case ServerType::premium:
        return QStringLiteral("ServerType.premium");
    case ServerType::vip:
        return QStringLiteral("ServerType.vip");
    case ServerType::free:
        break;
    }
    return QStringLiteral("ServerType.free");
}

QString toString(LevelConnectedVpn value)
{
    switch (value) {
    case LevelConnectedVpn::low:
        return QStringLiteral("LevelConnectedVpn.low");
    case LevelConnectedVpn::medium:
        return QStringLiteral("LevelConnectedVpn.medium");
    case LevelConnectedVpn::high:
        return QStringLiteral("LevelConnectedVpn.high");
    case LevelConnectedVpn::empty:
        break;
    }
    return QStringLiteral("LevelConnectedVpn.empty");
}

} // namespace orlix
