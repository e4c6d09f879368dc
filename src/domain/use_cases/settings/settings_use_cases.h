#pragma once

#include "domain/repositories/user_repository.h"
#include "domain/use_cases/forward_use_case.h"

namespace orlix {

// The VPN settings of this installation.
using SaveKillSwitchUseCase = ForwardUseCase<&UserRepository::saveKillSwitch>;
using SaveAutoConnectUseCase = ForwardUseCase<&UserRepository::saveAutoConnect>;
using SaveLastSelectedUseCase = ForwardUseCase<&UserRepository::saveLastSelected>;
using SaveRecommendedUseCase = ForwardUseCase<&UserRepository::saveRecommended>;
using SaveLastSelectedServerUseCase = ForwardUseCase<&UserRepository::saveLastSelectedServer>;
using SaveLastConnectedServerUseCase = ForwardUseCase<&UserRepository::saveLastConnectedServer>;
using FetchKillSwitchUseCase = ForwardUseCase<&UserRepository::getKillSwitch>;
using FetchAutoConnectUseCase = ForwardUseCase<&UserRepository::getAutoConnect>;
using FetchLastSelectedUseCase = ForwardUseCase<&UserRepository::getLastSelected>;
using FetchRecommendedUseCase = ForwardUseCase<&UserRepository::getRecommended>;
using FetchLastSelectedServerUseCase = ForwardUseCase<&UserRepository::getLastSelectedServer>;
using FetchLastConnectedServerUseCase = ForwardUseCase<&UserRepository::getLastConnectedServer>;

} // namespace orlix
