/*
 * Resolves a request to its account in steps: read the bearer token, check its state, then look up
 * its owner. Each failure travels as a ready 401 reply, with a separate message for an expired
 * token so the client can tell when an exchange may help.
 */
#include "authenticate.h"

namespace orlix::devbackend {

std::expected<BackendUser, ApiReply> authenticate(const BackendState &state, const ApiRequest &request)
{
    const std::optional<QString> token = request.bearerToken();
    if (!token)
        return std::unexpected(ApiReply::error(401, QStringLiteral("error.token_invalid")));
    switch (state.check(*token)) {
    case BackendState::TokenCheck::valid:
        break;
    case BackendState::TokenCheck::expired:
        return std::unexpected(ApiReply::error(401, QStringLiteral("error.token_expired")));
    case BackendState::TokenCheck::unknown:
        return std::unexpected(ApiReply::error(401, QStringLiteral("error.token_invalid")));
    }
    if (std::optional<BackendUser> user = state.userForToken(*token))
        return *user;
    return std::unexpected(ApiReply::error(401, QStringLiteral("error.token_invalid")));
}

} // namespace orlix::devbackend
