#pragma once

#include <chrono>

namespace orlix::platform::engine_service {

// The engine service on the system bus, as the package installs it.
inline constexpr const char *kBusName = "org.orlixvpn.Engine";
inline constexpr const char *kObjectPath = "/org/orlixvpn/Engine";
inline constexpr const char *kInterface = "org.orlixvpn.Engine";
// A refusal's D-Bus error name is this prefix and the PlatformError code.
inline constexpr const char *kErrorPrefix = "org.orlixvpn.Engine.Error.";

// The one polkit action that lets a user start the engine.
inline constexpr const char *kPolkitAction = "org.orlixvpn.engine.connect";

// Refusals the service and its client host answer, by code. The names are the
// engine error codes the application turns into texts (the codes of
// EngineErrorCode, where the application has a text for them).
inline constexpr const char *kServiceMissing = "SERVICE_MISSING";
inline constexpr const char *kServiceFailed = "SERVICE_FAILED";
inline constexpr const char *kEngineNotFound = "ENGINE_NOT_FOUND";
inline constexpr const char *kPermissionRefused = "PERMISSION_REFUSED";
inline constexpr const char *kPermissionCheckFailed = "PERMISSION_REQUEST_FAILED";
inline constexpr const char *kOwnedByAnotherUser = "SERVICE_OWNED_BY_OTHER_USER";
inline constexpr const char *kConfigRefused = "CONFIG_REFUSED";
inline constexpr const char *kBadArgument = "BAD_ARGUMENT";
// The system user the engine runs as is missing: nothing is started as root instead.
inline constexpr const char *kEngineUserMissing = "ENGINE_USER_MISSING";

// How long an engine whose owner's program went away waits for that program
// to come back before it is stopped; how long the service stays without an
// engine and without a client.
inline constexpr std::chrono::milliseconds kOwnerGrace{60000};
inline constexpr std::chrono::milliseconds kIdleExit{60000};
// How long an interactive grant stands in for a polkit answer that asks for
// authentication again (auth_admin keeps nothing): the connect that follows
// the permission request.
inline constexpr std::chrono::milliseconds kInteractiveGrantLife{300000};

} // namespace orlix::platform::engine_service
