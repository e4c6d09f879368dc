#pragma once

#include "data/client/http/request_options.h"

#include <QString>

#include <optional>

namespace orlix {

// Requests that never carry a token to refresh: sign-in, password reset,
// verification resend, and registration (POST …/account).
bool isPublicRequest(const RequestOptions &options);

// The token a request carries: the rest of an "Authorization: Bearer …" header.
std::optional<QString> bearerTokenOf(const RequestOptions &options);

inline constexpr auto kRefreshTokenRetried = "refreshTokenRetried";

} // namespace orlix
