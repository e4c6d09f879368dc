#pragma once

#include "shared/record/record_json.h"

#include <QString>

#include <optional>

namespace orlix {

// The reply of the sign-in call. Nothing has a default: a missing key leaves
// the field absent. (The member's spelling is the backend's.)
struct AuthResponseData {
    std::optional<QString> accessToken;
    std::optional<bool> isApproveed;
    std::optional<QString> refreshToken;

    static constexpr auto fields()
    {
        using D = AuthResponseData;
        using record::field;
        return std::tuple{field("accessToken", "token", &D::accessToken).masked(),
                          field("isApproveed", "approved", &D::isApproveed),
                          field("refreshToken", "refresh", &D::refreshToken).masked()};
    }
    ORLIX_JSON_RECORD(AuthResponseData)
};

} // namespace orlix
