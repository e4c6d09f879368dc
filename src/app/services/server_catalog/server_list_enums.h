#pragma once

#include <QString>

namespace orlix {

class AppLocalizations;

// The two tabs of the server list.
enum class TabVariantServers { country, favourites };
// The sections of the server list; `vip` holds the private servers.
enum class ServerType { free, premium, vip };
// The speed badge of a server row; `empty` means no speed test yet.
enum class LevelConnectedVpn { empty, low, medium, high };

// The tab's title in the given interface texts.
QString fetchName(TabVariantServers tab, const AppLocalizations &texts);
// The badge's picture; `empty` reuses the low one, drawn dimmed.
QString iconPath(LevelConnectedVpn level);
// The badge in words, for screen readers ("Speed: high").
QString speedName(LevelConnectedVpn level, const AppLocalizations &texts);
// A server row as a screen reader names it: the country, "VIP" for a VIP
// server, and the speed ("Germany, VIP, Speed: high").
QString serverRowName(const QString &countryName, bool isVip, LevelConnectedVpn level, const AppLocalizations &texts);

// "TabVariantServers.country" and so on.
QString toString(TabVariantServers value);
QString toString(ServerType value);
QString toString(LevelConnectedVpn value);

} // namespace orlix
