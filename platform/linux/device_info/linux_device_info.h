#pragma once

#include "platform/api/device_info.h"

namespace orlix::platform {

// The model from the firmware's DMI product name, else the CPU architecture;
// the system as the distribution names itself with its version.
class LinuxDeviceInfo final : public DeviceInfo {
public:
    // `dmiProductFile`: where the product name is read (tests point it elsewhere).
    explicit LinuxDeviceInfo(QString dmiProductFile = QStringLiteral("/sys/class/dmi/id/product_name"));

    QFuture<DeviceDescription> read() override;

private:
    QString dmiProductFile_;
};

} // namespace orlix::platform
