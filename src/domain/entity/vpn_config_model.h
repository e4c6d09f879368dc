#pragma once

#include "shared/record/record.h"

#include <QString>

namespace orlix {

enum class VpnProtocol { shadowsocks, vless, singbox };

// "VpnProtocol.vless"
QString toString(VpnProtocol protocol);

} // namespace orlix

// The protocol in records: compared, hashed and printed, never read or written.
namespace orlix::record {

template <>
struct ValueRules<VpnProtocol> {
    static QString text(VpnProtocol value) { return orlix::toString(value); }
    static size_t hash(VpnProtocol value) noexcept { return ::qHash(static_cast<int>(value)); }
};

} // namespace orlix::record

namespace orlix {

// The backend's answer to a session start. The connection uses the
// subscription address, the country code, the address and the two ids.
struct VpnConfigModel {
    VpnProtocol protocol = VpnProtocol::singbox;
    QString config;
    QString ip;
    QString countryCode;
    QString connectionString;
    QString subUrl;
    QString userIp;
    qint64 vpnServerId = 0;
    qint64 countryId = 0;

    static constexpr auto fields()
    {
        using M = VpnConfigModel;
        using record::field;
        return std::tuple{field("protocol", &M::protocol),
                          field("config", &M::config),
                          field("ip", &M::ip),
                          field("countryCode", &M::countryCode),
                          field("connectionString", &M::connectionString),
                          field("subUrl", &M::subUrl),
                          field("userIp", &M::userIp),
                          field("vpnServerId", &M::vpnServerId),
                          field("countryId", &M::countryId)};
    }
    ORLIX_RECORD(VpnConfigModel)
};

} // namespace orlix
