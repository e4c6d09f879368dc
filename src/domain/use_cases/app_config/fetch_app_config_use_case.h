#pragma once

#include "domain/repositories/app_config_repository.h"

#include <memory>

namespace orlix {

// The configuration for this build, always asked for the platform the build
// names to the backend.
class FetchAppConfigUseCase {
public:
    explicit FetchAppConfigUseCase(std::shared_ptr<AppConfigRepository> repository);

    QCoro::Task<std::optional<CachedAppConfig>> execute(qint64 build, std::optional<QString> deviceId, QString version);
    QCoro::Task<std::optional<CachedAppConfig>> readCached(qint64 build, std::optional<QString> deviceId,
                                                           QString version);

private:
    std::shared_ptr<AppConfigRepository> repository_;
};

} // namespace orlix
