#pragma once

#include <QString>

#include <array>

namespace orlix {

// The six VPN settings; each value's name is also its preference key.
enum class SettingsPrefKey {
    isKillSwitch,
    isAutoConnect,
    isLastSelected,
    isRecommended,
    lastSelectedServer,
    lastConnectedServer
};

inline constexpr std::array<SettingsPrefKey, 6> kAllSettingsPrefKeys = {
    SettingsPrefKey::isKillSwitch,  SettingsPrefKey::isAutoConnect,      SettingsPrefKey::isLastSelected,
    SettingsPrefKey::isRecommended, SettingsPrefKey::lastSelectedServer, SettingsPrefKey::lastConnectedServer,
};

// "isKillSwitch" and so on: the preference key.
QString settingsPrefKeyName(SettingsPrefKey key);
// "SettingsPrefKey.isKillSwitch"
QString toString(SettingsPrefKey key);

} // namespace orlix
