#pragma once

#include "domain/entity/server_model.h"

namespace orlix {

// The automatic server: the backend chooses where to connect.
inline ServerModel autoServer()
{
    ServerModel server;
    server.id = -1;
    return server;
}

// No server at all.
inline ServerModel emptyServer()
{
    return ServerModel{};
}

inline bool isServerSet(const ServerModel &server)
{
    return server.id != 0;
}

} // namespace orlix
