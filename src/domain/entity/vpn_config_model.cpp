/*
 * Gives each VPN protocol a text made of the type name, a dot and the enumerator name.
 */
#include "domain/entity/vpn_config_model.h"

namespace orlix {

QString toString(VpnProtocol protocol)
{
    switch (protocol) {
    case VpnProtocol::shadowsocks:
        return QStringLiteral("VpnProtocol.shadowsocks");
    case VpnProtocol::vless:
        return QStringLiteral("VpnProtocol.vless");
    case VpnProtocol::singbox:
        return QStringLiteral("VpnProtocol.singbox");
    }
    // A value outside the three cases gets the singbox text too, so the result can't tell such a
    // value from singbox.
    return QStringLiteral("VpnProtocol.singbox");
}

} // namespace orlix
