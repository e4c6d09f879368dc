/*
 * Fills the service locator with a factory for each use case of the domain layer. Most go through
 * registerForwarding, which reads the repository type from the use case itself and passes both
 * types to registerUseCase. Others name their repository at the call, and EndpointUseCase has a
 * factory of its own because it takes two. Registration creates no use case and asks for no
 * repository; both happen when a use case is requested.
 */
#include "domain/di/use_case_injection.h"

#include "domain/repositories/endpoint_connection_repository.h"
#include "domain/repositories/endpoint_repository.h"
#include "domain/use_cases/app_config/fetch_app_config_use_case.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/catalog/fetch_content_use_case.h"
#include "domain/use_cases/client_logs/client_log_use_cases.h"
#include "domain/use_cases/endpoints/endpoint_use_case.h"
#include "domain/use_cases/main/main_use_cases.h"
#include "domain/use_cases/settings/settings_use_cases.h"
#include "domain/use_cases/user/fetch_active_user_plan.h"
#include "domain/use_cases/user/user_use_cases.h"
#include "domain/use_cases/vpn/vpn_use_cases.h"
#include "shared/di/service_locator.h"

namespace orlix::domain {

namespace {

// A factory for each use case; each asks for the repository it holds.
template <typename UseCase, typename Repository>
void registerUseCase(ServiceLocator &locator)
{
    // The lambda captures nothing and works on the locator it is given, so it keeps no reference
    // to the one used for registration.
    locator.registerFactory<UseCase>([](ServiceLocator &l) { return std::make_shared<UseCase>(l.get<Repository>()); });
}

// The fold over the comma operator makes one registerUseCase call per listed type, from left to
// right: for <A, B> it registers A with A::RepositoryType, then B with B::RepositoryType. A listed
// class must declare a public RepositoryType, or this does not compile.
template <typename... UseCases>
void registerForwarding(ServiceLocator &locator)
{
    (registerUseCase<UseCases, typename UseCases::RepositoryType>(locator), ...);
}

} // namespace

void registerUseCases(ServiceLocator &locator)
{
    registerForwarding<RequestLoginUseCase, RequestRegistrationUseCase, ForgotPasswordUseCase, RequestLogoutUseCase,
                       FetchIsAuthUseCase, FetchUsernameUseCase, SaveSpParamUseCase, FetchSpParamUseCase>(locator);
    registerForwarding<SaveKillSwitchUseCase, SaveAutoConnectUseCase, SaveLastSelectedUseCase, SaveRecommendedUseCase,
                       SaveLastSelectedServerUseCase, SaveLastConnectedServerUseCase, FetchKillSwitchUseCase,
                       FetchAutoConnectUseCase, FetchLastSelectedUseCase, FetchRecommendedUseCase,
                       FetchLastSelectedServerUseCase, FetchLastConnectedServerUseCase>(locator);
    registerForwarding<FetchVpnCountriesUseCase, FetchFaqListUseCase, FetchLocalizationUseCase,
                       UpdateLocalizationUseCase>(locator);
    // With the repository named here, registration does not depend on a RepositoryType in the use
    // case; the repository must still be one its constructor accepts.
    registerUseCase<FetchContentUseCase, CatalogRepository>(locator);
    registerForwarding<FetchUserUseCase, RecoveryPasswordUseCase, DeleteAccountUseCase, RegisterPushDeviceUseCase,
                       DeletePushDeviceUseCase, FetchPersonalInfoUseCase, FetchTrafficQuotaUseCase,
                       FetchConnectionHistoryUseCase, FetchDeviceSessionsUseCase, DeleteDeviceSessionUseCase,
                       DeleteOtherDeviceSessionsUseCase, FetchInviteUsersUseCase, FetchCouponsListUseCase,
                       SetCouponUseCase, FetchTicketsUseCase, FetchTicketDetailUseCase, CreateTicketUseCase,
                       FetchTicketMessagesUseCase, SendMessageToTicketUseCase>(locator);
    registerUseCase<FetchActiveUserPlan, UserRepository>(locator);
    registerForwarding<FetchHealthcheckUseCase, SetVpnConfigUseCase, SetVpnDisconnectUseCase, FetchVpnServersUseCase,
                       FetchServerSpeedtestUseCase, SetFavouritesServerUseCase, FetchConnectionCountUseCase>(locator);
    registerForwarding<SaveClientLogUseCase, ClearClientLogsUseCase, ReadClientLogDeviceIdUseCase,
                       SendClientLogsUseCase>(locator);
    registerUseCase<ReadClientLogBufferUseCase, ClientLogRepository>(locator);
    registerUseCase<FetchAppConfigUseCase, AppConfigRepository>(locator);
    // The two repositories must stand in the order of the constructor's parameters. C++ does not
    // fix which of the two get calls runs first, so neither repository may count on the other
    // having been made before it.
    locator.registerFactory<EndpointUseCase>([](ServiceLocator &l) {
        return std::make_shared<EndpointUseCase>(l.get<EndpointRepository>(), l.get<EndpointConnectionRepository>());
    });
}

} // namespace orlix::domain
