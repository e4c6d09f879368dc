#pragma once

#include <QString>

#include <optional>

namespace orlix {

// The platform this build names to the backend (configuration query and
// client-log batches): a build setting, "linux" unless the build says other.
QString clientPlatformName();

// The application's version text and build number as the build sets them.
QString appVersionText();
// The build number when the build's text is a decimal integer of 0 or more.
std::optional<qint64> appBuildNumber(const QString &text);

} // namespace orlix
