#pragma once

#include "shared/record/record.h"

#include <QString>

namespace orlix {

// The outcome of a sign-in as the rest of the system sees it.
struct AuthResponseModel {
    QString accessToken;
    QString refreshToken;
    bool isApproved = true;

    static constexpr auto fields()
    {
        using M = AuthResponseModel;
        return std::tuple{record::field("accessToken", &M::accessToken).masked(),
                          record::field("refreshToken", &M::refreshToken).masked(),
                          record::field("isApproved", &M::isApproved)};
    }
    ORLIX_RECORD(AuthResponseModel)
};

} // namespace orlix
