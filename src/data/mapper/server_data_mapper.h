#pragma once

#include "data/model/server_data.h"
#include "domain/entity/server_model.h"

namespace orlix {

struct ServerDataMapper {
    // The bandwidth limit stays behind; the flag is the country's two-letter code.
    static ServerModel toModel(const ServerData &data);
};

} // namespace orlix
