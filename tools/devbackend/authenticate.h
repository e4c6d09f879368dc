#pragma once

#include "api_exchange.h"
#include "backend_state.h"

#include <expected>

namespace orlix::devbackend {

// The account behind the request's bearer token, or the 401 to answer.
std::expected<BackendUser, ApiReply> authenticate(const BackendState &state, const ApiRequest &request);

} // namespace orlix::devbackend
