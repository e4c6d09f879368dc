/*
 * Registers factories for the app configuration and client log use cases, each built on a single
 * repository. The repository is looked up when a use case is requested, not during registration,
 * so it may be registered later, as long as it is there before the first request.
 */
#include "domain/di/diagnostics_use_case_injection.h"

#include "domain/use_cases/app_config/fetch_app_config_use_case.h"
#include "domain/use_cases/client_logs/client_log_use_cases.h"
#include "shared/di/service_locator.h"

namespace orlix::domain {

namespace {

template <typename UseCase, typename Repository>
void registerFactory(ServiceLocator &locator)
{
    locator.registerFactory<UseCase>([](ServiceLocator &l) { return std::make_shared<UseCase>(l.get<Repository>()); });
}

} // namespace

void registerDiagnosticsUseCases(ServiceLocator &locator)
{
    registerFactory<FetchAppConfigUseCase, AppConfigRepository>(locator);
    registerFactory<SaveClientLogUseCase, ClientLogRepository>(locator);
    registerFactory<ClearClientLogsUseCase, ClientLogRepository>(locator);
    registerFactory<ReadClientLogBufferUseCase, ClientLogRepository>(locator);
    registerFactory<ReadClientLogDeviceIdUseCase, ClientLogRepository>(locator);
    registerFactory<SendClientLogsUseCase, ClientLogRepository>(locator);
}

} // namespace orlix::domain
