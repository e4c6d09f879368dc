/*
 * Converts the client-log enums to their texts and back. Each enum has one table, and an
 * enumerator's number is the index of its text, so a table must keep the order of its enum. The
 * public functions only pick the table; nameAt and valueNamed do the lookup.
 */
#include "domain/entity/client_log_model.h"

#include <array>

namespace orlix {

namespace {

template <std::size_t N>
QString nameAt(const std::array<const char *, N> &names, int index)
{
    // A number outside the table gives a null string. The sign is tested first, because -1 cast to
    // size_t would become a huge index.
    return index >= 0 && std::size_t(index) < N ? QLatin1String(names[std::size_t(index)]) : QString();
}

template <typename E, std::size_t N>
std::optional<E> valueNamed(const std::array<const char *, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Only an exact, case-sensitive match counts; any other text ends in nullopt.
        if (name == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

constexpr std::array<const char *, 5> kTypes{"lifecycle", "screen", "state", "http", "vpn"};
constexpr std::array<const char *, 4> kReasons{"periodic", "threshold", "foreground", "launch"};
constexpr std::array<const char *, 5> kResults{"sent", "empty", "deferred", "disabled", "unavailable"};
// The last text, at index 5, belongs to linuxOS, the one enumerator here whose name differs from
// its text.
constexpr std::array<const char *, 6> kPlatforms{"ios", "android", "extension", "macos", "windows", "linux"};
constexpr std::array<const char *, 4> kNetworks{"wifi", "cellular", "none", "other"};

} // namespace

QString clientLogTypeName(ClientLogType type)
{
    return nameAt(kTypes, int(type));
}

QString clientLogSendReasonName(ClientLogSendReason reason)
{
    return nameAt(kReasons, int(reason));
}

QString clientLogSendResultName(ClientLogSendResult result)
{
    return nameAt(kResults, int(result));
}

QString clientLogPlatformName(ClientLogPlatform platform)
{
    return nameAt(kPlatforms, int(platform));
}

std::optional<ClientLogPlatform> clientLogPlatformFromName(const QString &name)
{
    return valueNamed<ClientLogPlatform>(kPlatforms, name);
}

QString clientLogNetworkName(ClientLogNetwork network)
{
    return nameAt(kNetworks, int(network));
}

std::optional<ClientLogNetwork> clientLogNetworkFromName(const QString &name)
{
    return valueNamed<ClientLogNetwork>(kNetworks, name);
}

} // namespace orlix
