#include "runner/platform_plugins.h"

#include "platform/linux/connectivity/system_connectivity.h"
#include "platform/linux/device_info/linux_device_info.h"
#include "platform/linux/engine/process_engine_host.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "platform/linux/keychain/secret_service_keychain.h"

namespace orlix::runner {

std::optional<EngineHostKind> engineHostKindFromName(const QString &name)
{
    if (name == u"process")
        return EngineHostKind::process;
    if (name == u"simulated")
        return EngineHostKind::simulated;
    return std::nullopt;
}

void registerPlatformPlugins(platform::PluginRegistry &registry, EngineHostKind engine)
{
    registry.add<platform::Keychain>(std::make_shared<platform::SecretServiceKeychain>());
    registry.add<platform::Connectivity>(std::make_shared<platform::SystemConnectivity>());
    registry.add<platform::DeviceInfo>(std::make_shared<platform::LinuxDeviceInfo>());
    if (engine == EngineHostKind::simulated) {
        // The simulated host announces itself in the log when it is made.
        registry.add<platform::EngineChannel>(std::make_shared<platform::SimulatedEngineHost>());
    } else {
        platform::ProcessEngineHostOptions options;
        options.binaryPath = platform::ProcessEngineHost::locateBinary();
        registry.add<platform::EngineChannel>(std::make_shared<platform::ProcessEngineHost>(options));
    }
}

} // namespace orlix::runner
