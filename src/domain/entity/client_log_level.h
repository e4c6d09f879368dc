#pragma once

#include "shared/record/record.h"

#include <QString>

#include <optional>

namespace orlix {

// Severity of a client-log record; comparisons go by this order.
enum class ClientLogLevel { debug, info, warn, error };

// "debug", "info", "warn", "error": the texts of the wire and of the buffer.
QString clientLogLevelName(ClientLogLevel level);
std::optional<ClientLogLevel> clientLogLevelFromName(const QString &name);

namespace record {
template <>
struct ValueRules<ClientLogLevel> {
    static QString text(ClientLogLevel value) { return QStringLiteral("ClientLogLevel.") + clientLogLevelName(value); }
    static size_t hash(ClientLogLevel value) noexcept { return ::qHash(int(value)); }
};
} // namespace record

} // namespace orlix
