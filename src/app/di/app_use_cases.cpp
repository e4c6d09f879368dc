/*
 * Gathers the app's use cases into one holder, so that a service takes a single dependency instead
 * of dozens. Each call makes a new holder, asks the locator for the use cases one by one and hands
 * the filled holder to the caller. The process registers this function as a factory, so holders
 * are not shared between requests, while the use cases inside are whatever instances the locator
 * gives out. No state is kept between calls.
 */
#include "app/di/app_use_cases.h"

#include "shared/di/service_locator.h"

namespace orlix::app {

// Every use case named below has to be registered before the first call, even if the asking
// service needs only one of them. That call comes early: registerProcessServices makes the
// catalogue service on the spot and asks for a holder to do it.
std::shared_ptr<AppUseCases> AppUseCases::from(ServiceLocator &locator)
{
    // A new holder starts with its pointers unset, so a member added to the struct without a line
    // here stays null, and that shows only when a service uses it.
    auto holder = std::make_shared<AppUseCases>();
    holder->fetchDeviceSessionsUseCase = locator.get<FetchDeviceSessionsUseCase>();
    holder->deleteDeviceSessionUseCase = locator.get<DeleteDeviceSessionUseCase>();
    holder->deleteOtherDeviceSessionsUseCase = locator.get<DeleteOtherDeviceSessionsUseCase>();
    holder->registerPushDeviceUseCase = locator.get<RegisterPushDeviceUseCase>();
    holder->deletePushDeviceUseCase = locator.get<DeletePushDeviceUseCase>();
    // The sign-in service takes this use case, the next one and fetchIsAuthUseCase straight from
    // the locator, through authUseCases, and needs no holder.
    holder->fetchSpParamUseCase = locator.get<FetchSpParamUseCase>();
    holder->saveSpParamUseCase = locator.get<SaveSpParamUseCase>();
    holder->fetchFaqListUseCase = locator.get<FetchFaqListUseCase>();
    holder->fetchIsAuthUseCase = locator.get<FetchIsAuthUseCase>();
    holder->requestLogoutUseCase = locator.get<RequestLogoutUseCase>();
    holder->deleteAccountUseCase = locator.get<DeleteAccountUseCase>();
    holder->fetchPersonalInfoUseCase = locator.get<FetchPersonalInfoUseCase>();
    holder->fetchTrafficQuotaUseCase = locator.get<FetchTrafficQuotaUseCase>();
    holder->fetchConnectionHistoryUseCase = locator.get<FetchConnectionHistoryUseCase>();
    holder->fetchInviteUsersUseCase = locator.get<FetchInviteUsersUseCase>();
    holder->fetchUserUseCase = locator.get<FetchUserUseCase>();
    holder->fetchContentUseCase = locator.get<FetchContentUseCase>();
    holder->fetchActiveUserPlan = locator.get<FetchActiveUserPlan>();
    holder->recoveryPasswordUseCase = locator.get<RecoveryPasswordUseCase>();
    holder->createTicketUseCase = locator.get<CreateTicketUseCase>();
    holder->fetchTicketDetailUseCase = locator.get<FetchTicketDetailUseCase>();
    holder->fetchTicketMessagesUseCase = locator.get<FetchTicketMessagesUseCase>();
    holder->fetchTicketsUseCase = locator.get<FetchTicketsUseCase>();
    holder->sendMessageToTicketUseCase = locator.get<SendMessageToTicketUseCase>();
    holder->fetchAutoConnectUseCase = locator.get<FetchAutoConnectUseCase>();
    holder->fetchKillSwitchUseCase = locator.get<FetchKillSwitchUseCase>();
    holder->fetchLastConnectedServerUseCase = locator.get<FetchLastConnectedServerUseCase>();
    holder->fetchLastSelectedServerUseCase = locator.get<FetchLastSelectedServerUseCase>();
    holder->fetchLastSelectedUseCase = locator.get<FetchLastSelectedUseCase>();
    holder->fetchRecommendedUseCase = locator.get<FetchRecommendedUseCase>();
    holder->saveAutoConnectUseCase = locator.get<SaveAutoConnectUseCase>();
    holder->saveKillSwitchUseCase = locator.get<SaveKillSwitchUseCase>();
    holder->saveLastConnectedServerUseCase = locator.get<SaveLastConnectedServerUseCase>();
    holder->saveLastSelectedServerUseCase = locator.get<SaveLastSelectedServerUseCase>();
    holder->saveLastSelectedUseCase = locator.get<SaveLastSelectedUseCase>();
    holder->saveRecommendedUseCase = locator.get<SaveRecommendedUseCase>();
    holder->fetchCouponsListUseCase = locator.get<FetchCouponsListUseCase>();
    holder->setCouponUseCase = locator.get<SetCouponUseCase>();
    holder->fetchHealthcheckUseCase = locator.get<FetchHealthcheckUseCase>();
    holder->fetchServerSpeedtestUseCase = locator.get<FetchServerSpeedtestUseCase>();
    holder->fetchVpnCountriesUseCase = locator.get<FetchVpnCountriesUseCase>();
    holder->fetchVpnServersUseCase = locator.get<FetchVpnServersUseCase>();
    holder->setFavouritesServerUseCase = locator.get<SetFavouritesServerUseCase>();
    holder->setVpnConfigUseCase = locator.get<SetVpnConfigUseCase>();
    holder->setVpnDisconnectUseCase = locator.get<SetVpnDisconnectUseCase>();
    holder->fetchLocalizationUseCase = locator.get<FetchLocalizationUseCase>();
    holder->updateLocalizationUseCase = locator.get<UpdateLocalizationUseCase>();
    // The caller shares ownership of the holder, and a service that keeps the pointer keeps all
    // these use cases alive with it.
    return holder;
}

} // namespace orlix::app
