#pragma once

#include <exception>

namespace orlix {

// Tells an expected refusal of the VPN permission (by the user or the system)
// from a real failure of the request.
class VpnPermissionErrorClassifier {
public:
    // True only for a platform error with the code "vpn_permission_failed" (in
    // any case) whose message and details name a known refusal.
    static bool isExpectedDeviceError(const std::exception_ptr &error);
};

} // namespace orlix
