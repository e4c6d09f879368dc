#include "runner/platform_plugins.h"

#include "platform/linux/connectivity/system_connectivity.h"
#include "platform/linux/keychain/secret_service_keychain.h"

namespace orlix::runner {

void registerPlatformPlugins(platform::PluginRegistry &registry)
{
    registry.add<platform::Keychain>(std::make_shared<platform::SecretServiceKeychain>());
    registry.add<platform::Connectivity>(std::make_shared<platform::SystemConnectivity>());
}

} // namespace orlix::runner
