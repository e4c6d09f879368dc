#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orlix {

// The country codes that have a circular flag picture, "xx" (the unknown
// flag) included; 246 entries.
const QStringList &circleFlagCodes();

// The code whose flag SafeCircleFlag draws: the given text trimmed and in
// lower case, when it is a listed code other than "xx"; none otherwise, and
// the view shows the globe instead.
std::optional<QString> normalizeFlagCode(QStringView flagPathIcon);

// The globe the flag falls back to, and the key the fallback carries.
inline constexpr const char *flagFallbackIconPath = "assets/desktop_icons/global.svg";
inline constexpr const char *flagFallbackKey = "safe_circle_flag_fallback";

} // namespace orlix
