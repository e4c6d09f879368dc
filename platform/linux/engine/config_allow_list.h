#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// The engine runs what a VPN client needs and nothing else; what it does not
// know to be safe is refused by the key path of the first part that is not:
// - sections: only those a client configuration has ("services" and the
//   top-level "certificate" are servers' and the system's, not a client's);
// - inbounds: the TUN device, and local proxies ("mixed", "socks", "http") on
//   a loopback address at a port of 1024 or above, without TLS: no server
//   protocol, no privileged port;
// - outbounds: the client protocols whose options name no file ("tor" runs a
//   program, so it is not one of them);
// - endpoints: WireGuard alone, without a port of its own;
// - "ntp" never sets the system clock; "experimental" has only the cache and
//   the control API, which the rewrite forces, not the profiler ("debug") nor
//   the statistics service ("v2ray_api").
// Answers the refusal's text ("config refused: inbounds[1].tls ..."), or none.
std::optional<QString> findDisallowedPart(const QJsonObject &config);

// Whether a listener's address is on the loopback interface.
bool isLoopbackListen(const QString &address);

// The keys whose exact spelling decides whether they pass.
const QStringList &allowListKeysReadExactly();

} // namespace orlix::platform
