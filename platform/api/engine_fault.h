#pragma once

#include <QString>

namespace orlix::platform {

// Why the engine could not start, as one value per cause, so that each maps
// onto its own text without the text being searched for another cause's
// words ("configure tun interface" holds "config").
enum class EngineFault {
    unknown,
    tunPermission,  // not allowed to create the TUN device
    tunBusy,        // the device (or its name) is held by another program
    tunUnsupported, // the system has no TUN support (no /dev/net/tun, no module)
    tunOther,       // the TUN device failed otherwise: not a fault of the configuration
};

// The TUN failures, by the engine's own words for them: sing-box reports
// "configure tun interface: <the system's error>" (and "open /dev/net/tun: …"
// beneath it), the system's error spelled as Go spells errno.
inline EngineFault tunFaultOf(const QString &engineLine)
{
    const QString text = engineLine.toLower();
    const bool aboutTun = text.contains(QLatin1String("tun interface")) ||
                          text.contains(QLatin1String("/dev/net/tun")) || text.contains(QLatin1String("inbound/tun["));
    if (!aboutTun)
        return EngineFault::unknown;
    if (text.contains(QLatin1String("operation not permitted")) || text.contains(QLatin1String("permission denied")))
        return EngineFault::tunPermission;
    if (text.contains(QLatin1String("device or resource busy")))
        return EngineFault::tunBusy;
    if (text.contains(QLatin1String("/dev/net/tun: no such file or directory")) ||
        text.contains(QLatin1String("no such device")) || text.contains(QLatin1String("operation not supported")) ||
        text.contains(QLatin1String("function not implemented")))
        return EngineFault::tunUnsupported;
    return EngineFault::tunOther;
}

} // namespace orlix::platform
