#pragma once

#include "data/model/auth_response_data.h"
#include "domain/entity/auth_response_model.h"

#include <optional>

namespace orlix {

struct AuthResponseDataMapper {
    // Absent token texts become empty; an absent "approved" counts as approved.
    static AuthResponseModel toModel(const std::optional<AuthResponseData> &data);
};

} // namespace orlix
