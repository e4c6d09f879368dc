#pragma once

#include "app/services/app_config/package_info.h"
#include "domain/entity/app_config_model.h"
#include "domain/use_cases/app_config/fetch_app_config_use_case.h"
#include "domain/use_cases/client_logs/client_log_use_cases.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orlix {

// Asks for the configuration of this build, naming the client-log device
// when it is known. Without a numeric build nothing is read or requested.
class AppConfigService {
public:
    AppConfigService(std::shared_ptr<FetchAppConfigUseCase> fetchConfig,
                     std::shared_ptr<ReadClientLogDeviceIdUseCase> readDeviceId,
                     PackageInfoReader packageInfo = &PackageInfo::ofThisBuild);

    QCoro::Task<std::optional<CachedAppConfig>> readCached();
    // The fetch; fails as the request does.
    QCoro::Task<std::optional<CachedAppConfig>> refresh();

private:
    QCoro::Task<std::optional<CachedAppConfig>> run(bool fetch);

    std::shared_ptr<FetchAppConfigUseCase> fetchConfig_;
    std::shared_ptr<ReadClientLogDeviceIdUseCase> readDeviceId_;
    PackageInfoReader packageInfo_;
};

} // namespace orlix
