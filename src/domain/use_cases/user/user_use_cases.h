#pragma once

#include "domain/repositories/user_repository.h"
#include "domain/use_cases/forward_use_case.h"

namespace orlix {

// The account.
using FetchUserUseCase = ForwardUseCase<&UserRepository::fetchUser>;
// (account id, new password, current password)
using RecoveryPasswordUseCase = ForwardUseCase<&UserRepository::changePassword>;
using DeleteAccountUseCase = ForwardUseCase<&UserRepository::deleteAccount>;
// (push token, application version, language id)
using RegisterPushDeviceUseCase = ForwardUseCase<&UserRepository::registerPushDevice>;
// (push token)
using DeletePushDeviceUseCase = ForwardUseCase<&UserRepository::deletePushDevice>;
using FetchPersonalInfoUseCase = ForwardUseCase<&UserRepository::fetchPersonalInfo>;
using FetchTrafficQuotaUseCase = ForwardUseCase<&UserRepository::fetchTrafficQuota>;

// (ConnectionHistoryQueryModel) → a page of ConnectionHistoryModel
using FetchConnectionHistoryUseCase = ForwardUseCase<&UserRepository::fetchConnectionHistory>;

using FetchDeviceSessionsUseCase = ForwardUseCase<&UserRepository::fetchDeviceSessions>;
// (session id)
using DeleteDeviceSessionUseCase = ForwardUseCase<&UserRepository::deleteDeviceSession>;
using DeleteOtherDeviceSessionsUseCase = ForwardUseCase<&UserRepository::deleteOtherDeviceSessions>;

// (query map) → a page of InviteUserModel
using FetchInviteUsersUseCase = ForwardUseCase<&UserRepository::fetchInviteUserList>;
// (query map) → a page of CouponModel
using FetchCouponsListUseCase = ForwardUseCase<&UserRepository::fetchCouponsList>;
// (body map)
using SetCouponUseCase = ForwardUseCase<&UserRepository::setCoupon>;

// (query map) → a page of TicketModel
using FetchTicketsUseCase = ForwardUseCase<&UserRepository::fetchTickets>;
// (ticket id)
using FetchTicketDetailUseCase = ForwardUseCase<&UserRepository::fetchTicketDetail>;
// (body map)
using CreateTicketUseCase = ForwardUseCase<&UserRepository::createTicket>;
// (query map) → a page of MessageModel
using FetchTicketMessagesUseCase = ForwardUseCase<&UserRepository::fetchTicketMessages>;
// (body map)
using SendMessageToTicketUseCase = ForwardUseCase<&UserRepository::createMessageTicket>;

} // namespace orlix
