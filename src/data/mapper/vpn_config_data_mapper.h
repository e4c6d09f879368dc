#pragma once

#include "domain/entity/vpn_config_model.h"
#include "shared/json/json.h"

namespace orlix {

// Reads the "/network/start" answer leniently: no value of any type fails the
// mapping; what cannot be read gives the field's default.
struct VpnConfigDataMapper {
    // Throws TypeError only when the answer is not a JSON object.
    static VpnConfigModel toModel(const Json &answer);
};

} // namespace orlix
