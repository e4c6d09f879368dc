/*
 * Gathers the build number, version and device identifier and passes them to the configuration use
 * case. Reading the cache and fetching share one coroutine, so both go out with the same
 * parameters.
 */
#include "app/services/app_config/app_config_service.h"

#include "shared/config/client_platform.h"

namespace orlix {

AppConfigService::AppConfigService(std::shared_ptr<FetchAppConfigUseCase> fetchConfig,
                                   std::shared_ptr<ReadClientLogDeviceIdUseCase> readDeviceId,
                                   PackageInfoReader packageInfo)
    : fetchConfig_(std::move(fetchConfig)), readDeviceId_(std::move(readDeviceId)), packageInfo_(std::move(packageInfo))
{
}

QCoro::Task<std::optional<CachedAppConfig>> AppConfigService::readCached()
{
    return run(false);
}

QCoro::Task<std::optional<CachedAppConfig>> AppConfigService::refresh()
{
    return run(true);
}

QCoro::Task<std::optional<CachedAppConfig>> AppConfigService::run(bool fetch)
{
    // The use cases are copied into the coroutine, which touches no member after its first
    // suspension and so can outlive the service.
    auto fetchConfig = fetchConfig_;
    auto readDeviceId = readDeviceId_;
    const PackageInfo package = packageInfo_();
    const std::optional<qint64> build = appBuildNumber(package.buildNumber);
    if (!build)
        co_return std::nullopt;

    // Without a device identifier the request simply does not name one.
    std::optional<QString> deviceId;
    try {
        deviceId = co_await readDeviceId->execute();
    } catch (...) {
        // A failed read of the identifier is treated like a missing one and does not fail the
        // configuration request.
        deviceId.reset();
    }
    if (fetch)
        co_return co_await fetchConfig->execute(*build, deviceId, package.version);
    co_return co_await fetchConfig->readCached(*build, deviceId, package.version);
}

} // namespace orlix
