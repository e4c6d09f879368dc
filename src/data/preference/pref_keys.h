/*
 * String constants that name the stored preference entries, so the code that writes an entry and
 * the code that reads it share one spelling. The text itself is the lookup key: after a literal is
 * changed, a value saved under the old text is no longer found.
 */
#pragma once

namespace orlix {

// Preference keys of the application, in one place.
namespace PrefKeys {
// With auto each constant is a plain char pointer, so comparing two with == compares addresses,
// not text.
inline constexpr auto accessToken = "OrlixVPNAccessToken";
inline constexpr auto ivList = "randomKeyList";
inline constexpr auto legacyKey = "randomKey";
inline constexpr auto username = "username";
inline constexpr auto password = "password";
inline constexpr auto localization = "OrlixVPNLocalization";
inline constexpr auto privacy = "privacy";
inline constexpr auto devOverrideUrl = "dev_override_url";
inline constexpr auto devOverridePort = "dev_override_port";
inline constexpr auto devLogsEnabled = "dev_logs_enabled";
inline constexpr auto remoteAppConfig = "remote_app_config_v1";
inline constexpr auto failoverLastApi = "orlix.failover.lastApi";
inline constexpr auto failoverManifest = "orlix.failover.manifest";
inline constexpr auto failoverManifestSavedAt = "orlix.failover.manifestSavedAt";
inline constexpr auto vpnLastConnectIp = "vpn_last_connect_ip";
inline constexpr auto vpnLastConnectCountry = "vpn_last_connect_country";
inline constexpr auto pushToken = "fcm_push_token";
inline constexpr auto softUpdateDismissedVersion = "soft_update_dismissed_version";
inline constexpr auto softUpdateDismissedAtMs = "soft_update_dismissed_at_ms";
} // namespace PrefKeys

} // namespace orlix
