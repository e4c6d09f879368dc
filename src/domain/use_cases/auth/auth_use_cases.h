#pragma once

#include "domain/repositories/auth_repository.h"
#include "domain/use_cases/forward_use_case.h"

namespace orlix {

// (user name, password) → approved or not
using RequestLoginUseCase = ForwardUseCase<&AuthRepository::requestLogin>;
// (user name, password, invitation code) → true
using RequestRegistrationUseCase = ForwardUseCase<&AuthRepository::requestRegistration>;
// (user name) → true
using ForgotPasswordUseCase = ForwardUseCase<&AuthRepository::forgotPassword>;
// () → true, always
using RequestLogoutUseCase = ForwardUseCase<&AuthRepository::requestLogout>;
using FetchIsAuthUseCase = ForwardUseCase<&AuthRepository::fetchIsAuth>;
using FetchUsernameUseCase = ForwardUseCase<&AuthRepository::fetchUsername>;
// (key, value) → whether the store kept it
using SaveSpParamUseCase = ForwardUseCase<&AuthRepository::saveSpParam>;
// (key) → the stored text, or the empty text
using FetchSpParamUseCase = ForwardUseCase<&AuthRepository::fetchSpParam>;

} // namespace orlix
