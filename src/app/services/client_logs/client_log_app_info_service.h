#pragma once

#include "app/services/app_config/package_info.h"
#include "domain/entity/client_log_model.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

namespace platform {
class Connectivity;
class DeviceInfo;
} // namespace platform

// The application and device information every upload batch carries.
class ClientLogAppInfoService {
public:
    // Either platform facility may be missing; its fields are then none.
    ClientLogAppInfoService(std::shared_ptr<platform::DeviceInfo> deviceInfo,
                            std::shared_ptr<platform::Connectivity> connectivity,
                            PackageInfoReader packageInfo = &PackageInfo::ofThisBuild,
                            std::function<QString()> systemLocale = &ClientLogAppInfoService::systemLocaleTag);

    // None without a numeric build: nothing is uploaded then.
    QCoro::Task<std::optional<ClientLogAppInfo>> read();

    // The system locale as a language tag with its territory ("en-US").
    static QString systemLocaleTag();

private:
    std::shared_ptr<platform::DeviceInfo> deviceInfo_;
    std::shared_ptr<platform::Connectivity> connectivity_;
    PackageInfoReader packageInfo_;
    std::function<QString()> systemLocale_;
};

} // namespace orlix
