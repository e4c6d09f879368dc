/*
 * Gathers shared pointers to domain use cases, so that a service can take one AppUseCases instead
 * of a long list of constructor arguments. The static from fills a holder out of a ServiceLocator,
 * and a requester asks the locator for it, as makeNotificationService does with
 * locator.get<AppUseCases>(). The service then calls the use case it needs through the matching
 * member. The struct has no logic beyond that and its members are public, so a holder can also be
 * filled by hand.
 */
#pragma once

#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/catalog/fetch_content_use_case.h"
#include "domain/use_cases/main/main_use_cases.h"
#include "domain/use_cases/settings/settings_use_cases.h"
#include "domain/use_cases/user/fetch_active_user_plan.h"
#include "domain/use_cases/user/user_use_cases.h"
#include "domain/use_cases/vpn/vpn_use_cases.h"

#include <memory>

namespace orlix {
// A forward declaration is enough because from takes the locator by reference; users of this
// header need not pull in the locator's own header.
class ServiceLocator;
}

namespace orlix::app {

// The use cases the application's services reach through one holder. Every
// requester gets a holder and use cases of its own; they keep no state besides
// their repository.
struct AppUseCases {
    // Each pointer is null in a default-made holder. A use case added to this list therefore stays
    // null until from, or whoever fills the holder by hand, sets it, and calling through it before
    // that is undefined behaviour.
    std::shared_ptr<FetchDeviceSessionsUseCase> fetchDeviceSessionsUseCase;
    std::shared_ptr<DeleteDeviceSessionUseCase> deleteDeviceSessionUseCase;
    std::shared_ptr<DeleteOtherDeviceSessionsUseCase> deleteOtherDeviceSessionsUseCase;
    std::shared_ptr<RegisterPushDeviceUseCase> registerPushDeviceUseCase;
    std::shared_ptr<DeletePushDeviceUseCase> deletePushDeviceUseCase;
    std::shared_ptr<FetchSpParamUseCase> fetchSpParamUseCase;
    std::shared_ptr<SaveSpParamUseCase> saveSpParamUseCase;
    std::shared_ptr<FetchFaqListUseCase> fetchFaqListUseCase;
    std::shared_ptr<FetchIsAuthUseCase> fetchIsAuthUseCase;
    std::shared_ptr<RequestLogoutUseCase> requestLogoutUseCase;
    std::shared_ptr<DeleteAccountUseCase> deleteAccountUseCase;
    std::shared_ptr<FetchPersonalInfoUseCase> fetchPersonalInfoUseCase;
    std::shared_ptr<FetchTrafficQuotaUseCase> fetchTrafficQuotaUseCase;
    std::shared_ptr<FetchConnectionHistoryUseCase> fetchConnectionHistoryUseCase;
    std::shared_ptr<FetchInviteUsersUseCase> fetchInviteUsersUseCase;
    std::shared_ptr<FetchUserUseCase> fetchUserUseCase;
    std::shared_ptr<FetchContentUseCase> fetchContentUseCase;
    std::shared_ptr<FetchActiveUserPlan> fetchActiveUserPlan;
    std::shared_ptr<RecoveryPasswordUseCase> recoveryPasswordUseCase;
    std::shared_ptr<CreateTicketUseCase> createTicketUseCase;
    std::shared_ptr<FetchTicketDetailUseCase> fetchTicketDetailUseCase;
    std::shared_ptr<FetchTicketMessagesUseCase> fetchTicketMessagesUseCase;
    std::shared_ptr<FetchTicketsUseCase> fetchTicketsUseCase;
    std::shared_ptr<SendMessageToTicketUseCase> sendMessageToTicketUseCase;
    // The six fetch members starting here are matched by six save members further down, in the
    // same order: auto-connect, kill switch, last connected server, last selected server, last
    // selected, recommended. Keep both halves in step when a setting is added or removed.
    std::shared_ptr<FetchAutoConnectUseCase> fetchAutoConnectUseCase;
    std::shared_ptr<FetchKillSwitchUseCase> fetchKillSwitchUseCase;
    std::shared_ptr<FetchLastConnectedServerUseCase> fetchLastConnectedServerUseCase;
    // Easily confused with fetchLastSelectedUseCase below: they are separate members with type
    // names of their own, and each has its own save counterpart.
    std::shared_ptr<FetchLastSelectedServerUseCase> fetchLastSelectedServerUseCase;
    std::shared_ptr<FetchLastSelectedUseCase> fetchLastSelectedUseCase;
    std::shared_ptr<FetchRecommendedUseCase> fetchRecommendedUseCase;
    std::shared_ptr<SaveAutoConnectUseCase> saveAutoConnectUseCase;
    std::shared_ptr<SaveKillSwitchUseCase> saveKillSwitchUseCase;
    std::shared_ptr<SaveLastConnectedServerUseCase> saveLastConnectedServerUseCase;
    std::shared_ptr<SaveLastSelectedServerUseCase> saveLastSelectedServerUseCase;
    std::shared_ptr<SaveLastSelectedUseCase> saveLastSelectedUseCase;
    std::shared_ptr<SaveRecommendedUseCase> saveRecommendedUseCase;
    std::shared_ptr<FetchCouponsListUseCase> fetchCouponsListUseCase;
    std::shared_ptr<SetCouponUseCase> setCouponUseCase;
    std::shared_ptr<FetchHealthcheckUseCase> fetchHealthcheckUseCase;
    std::shared_ptr<FetchServerSpeedtestUseCase> fetchServerSpeedtestUseCase;
    std::shared_ptr<FetchVpnCountriesUseCase> fetchVpnCountriesUseCase;
    std::shared_ptr<FetchVpnServersUseCase> fetchVpnServersUseCase;
    std::shared_ptr<SetFavouritesServerUseCase> setFavouritesServerUseCase;
    std::shared_ptr<SetVpnConfigUseCase> setVpnConfigUseCase;
    std::shared_ptr<SetVpnDisconnectUseCase> setVpnDisconnectUseCase;
    std::shared_ptr<FetchLocalizationUseCase> fetchLocalizationUseCase;
    std::shared_ptr<UpdateLocalizationUseCase> updateLocalizationUseCase;

    // Each member as the locator makes it.
    static std::shared_ptr<AppUseCases> from(ServiceLocator &locator);
};

} // namespace orlix::app
