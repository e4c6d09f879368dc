/*
 * Gives QML the package version and the build's company details as strings; the object stores
 * nothing, and the UTF-8 constants are converted on each read.
 */
#include "about_info.h"

#include "app/services/app_config/package_info.h"
#include "shared/config/build_config.h"

namespace orlix {

AboutInfo::AboutInfo(QObject *parent) : QObject(parent) {}

QString AboutInfo::version() const
{
    return PackageInfo::ofThisBuild().version;
}

QString AboutInfo::companyName() const
{
    return QString::fromUtf8(build::companyName);
}

QString AboutInfo::companyNumber() const
{
    return QString::fromUtf8(build::companyNumber);
}

QString AboutInfo::supportEmail() const
{
    return QString::fromUtf8(build::supportEmail);
}

} // namespace orlix
