#include "domain/use_cases/app_config/fetch_app_config_use_case.h"

#include "shared/config/client_platform.h"

namespace orlix {

FetchAppConfigUseCase::FetchAppConfigUseCase(std::shared_ptr<AppConfigRepository> repository)
    : repository_(std::move(repository))
{
}

// The repository is handed on as a task of its own: this use case is made per
// request and may be gone before the task ends.
QCoro::Task<std::optional<CachedAppConfig>>
FetchAppConfigUseCase::execute(qint64 build, std::optional<QString> deviceId, QString version)
{
    return repository_->fetch(build, std::move(deviceId), clientPlatformName(), std::move(version));
}

QCoro::Task<std::optional<CachedAppConfig>>
FetchAppConfigUseCase::readCached(qint64 build, std::optional<QString> deviceId, QString version)
{
    return repository_->readCached(build, std::move(deviceId), clientPlatformName(), std::move(version));
}

} // namespace orlix
