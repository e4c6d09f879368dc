/*
 * Builds the package information from the version text and the build number in the build settings.
 */
#include "app/services/app_config/package_info.h"

#include "shared/config/build_config.h"
#include "shared/config/client_platform.h"

namespace orlix {

PackageInfo PackageInfo::ofThisBuild()
{
    return PackageInfo{appVersionText(), QString::fromLatin1(build::buildNumber)};
}

} // namespace orlix
