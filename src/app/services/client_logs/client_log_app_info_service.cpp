/*
 * Gathers the build, version, locale, device and network facts that describe the running
 * application. read() takes the package info and locale first and gives up if the build is not a
 * number. The device and connectivity questions follow one after the other, and a failure in
 * either leaves just its own fields empty.
 */
#include "app/services/client_logs/client_log_app_info_service.h"

#include "platform/api/connectivity.h"
#include "platform/api/device_info.h"
#include "shared/config/client_platform.h"

#include <QCoroFuture>
#include <QLocale>

namespace orlix {

namespace {

ClientLogNetwork networkOf(const QList<platform::ConnectivityResult> &links)
{
    using platform::ConnectivityResult;
    // The order settles mixed reports: wifi together with mobile counts as wifi, while an empty
    // list matches no test and ends as other.
    if (links.contains(ConnectivityResult::wifi))
        return ClientLogNetwork::wifi;
    if (links.contains(ConnectivityResult::mobile))
        return ClientLogNetwork::cellular;
    if (links.contains(ConnectivityResult::none))
        return ClientLogNetwork::none;
    return ClientLogNetwork::other;
}

} // namespace

ClientLogAppInfoService::ClientLogAppInfoService(std::shared_ptr<platform::DeviceInfo> deviceInfo,
                                                 std::shared_ptr<platform::Connectivity> connectivity,
                                                 PackageInfoReader packageInfo, std::function<QString()> systemLocale)
    : deviceInfo_(std::move(deviceInfo)), connectivity_(std::move(connectivity)), packageInfo_(std::move(packageInfo)),
      systemLocale_(std::move(systemLocale))
{
}

QString ClientLogAppInfoService::systemLocaleTag()
{
    return QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QCoro::Task<std::optional<ClientLogAppInfo>> ClientLogAppInfoService::read()
{
    // Both pointers are copied, and the two readers below called, before the first await: nothing
    // after it touches a member, so the service may be destroyed meanwhile.
    auto deviceInfo = deviceInfo_;
    auto connectivity = connectivity_;
    const PackageInfo package = packageInfo_();
    const QString locale = systemLocale_();
    const std::optional<qint64> build = appBuildNumber(package.buildNumber);
    if (!build)
        co_return std::nullopt;

    ClientLogAppInfo info;
    info.platform = clientLogPlatformFromName(clientPlatformName()).value_or(ClientLogPlatform::linuxOS);
    info.build = *build;
    info.version = package.version;
    info.locale = locale;
    if (deviceInfo) {
        try {
            const platform::DeviceDescription device = co_await deviceInfo->read();
            if (!device.model.isEmpty())
                info.model = device.model;
            if (!device.os.isEmpty())
                info.os = device.os;
        } catch (...) {
            // Model and os are cleared together, so a failure cannot leave half a description.
            info.model.reset();
            info.os.reset();
        }
    }
    if (connectivity) {
        try {
            const QList<platform::ConnectivityResult> links = co_await connectivity->checkConnectivity();
            info.network = networkOf(links);
        } catch (...) {
            info.network.reset();
        }
    }
    co_return info;
}

} // namespace orlix
