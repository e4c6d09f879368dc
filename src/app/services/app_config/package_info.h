#pragma once

#include <QString>

#include <functional>

namespace orlix {

// The application's version text and build number text, as the package
// information of the platform gives them.
struct PackageInfo {
    QString version;
    QString buildNumber;

    // This build's own values (build settings).
    static PackageInfo ofThisBuild();
};

using PackageInfoReader = std::function<PackageInfo()>;

} // namespace orlix
