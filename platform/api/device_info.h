#pragma once

#include <QFuture>
#include <QString>

namespace orlix::platform {

// What client diagnostics say about the device.
struct DeviceDescription {
    QString model; // the product name, else the CPU architecture
    QString os;    // the running system's name and version
};

class DeviceInfo {
public:
    static constexpr const char *kPluginId = "orlix.device_info";

    virtual ~DeviceInfo() = default;
    virtual QFuture<DeviceDescription> read() = 0;
};

} // namespace orlix::platform
