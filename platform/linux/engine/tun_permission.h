#pragma once

#include <QString>

#include <functional>

struct statvfs;

namespace orlix::platform {

// Whether the engine, started by this process, may create a TUN device: this
// process runs as root, or the binary carries the file capability
// cap_net_admin (permitted and effective), as an administrator grants with
// `setcap cap_net_admin,cap_net_raw,cap_net_bind_service+ep <binary>`.
// Also false when the binary's file system is mounted nosuid: the kernel then
// ignores file capabilities, whatever the attribute says.
bool engineCanCreateTunDevice(const QString &binaryPath);

// Whether the kernel honours file capabilities of the file at `path`: false on
// a file system mounted nosuid, and false when it cannot be asked. Tests give
// their own `statvfsCall`.
using StatvfsCall = std::function<int(const char *, struct statvfs *)>;
bool fileCapabilitiesHonoured(const QString &path, const StatvfsCall &statvfsCall = {});

} // namespace orlix::platform
