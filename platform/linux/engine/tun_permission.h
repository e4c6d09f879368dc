#pragma once

#include <QString>

namespace orlix::platform {

// Whether the engine, started by this process, may create a TUN device: this
// process runs as root, or the binary carries the file capability
// cap_net_admin (permitted and effective), as an administrator grants with
// `setcap cap_net_admin,cap_net_raw,cap_net_bind_service+ep <binary>`.
bool engineCanCreateTunDevice(const QString &binaryPath);

} // namespace orlix::platform
