/*
 * Defines the values of the client diagnostics log. A ClientLogRecord is what the recording side
 * makes, a ClientLogBuffer with its entries is what readers get back, and a ClientLogAppInfo
 * describes the sender of an upload batch. The enums come with functions that give their texts,
 * and those used as record fields also have ValueRules for text and hash.
 */
#pragma once

#include "domain/entity/client_log_level.h"
#include "shared/json/json.h"
#include "shared/record/extra_value_rules.h"
#include "shared/record/record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// The value's name is the text a stored entry carries as its "type".
enum class ClientLogType { lifecycle, screen, state, http, vpn };
// A number that matches no enumerator gives a null string, as in the other name functions below.
QString clientLogTypeName(ClientLogType type);

// The enumerators index a table of texts in the source file, so a new one needs its text at the
// same position there.
enum class ClientLogSendReason { periodic, threshold, foreground, launch };
QString clientLogSendReasonName(ClientLogSendReason reason);

enum class ClientLogSendResult { sent, empty, deferred, disabled, unavailable };
QString clientLogSendResultName(ClientLogSendResult result);

// The wire's platform names, in the wire's order.
enum class ClientLogPlatform { ios, android, extension, macos, windows, linuxOS };
QString clientLogPlatformName(ClientLogPlatform platform);
// Gives nullopt for a text that names no platform, so the caller has to choose what an unknown one
// means.
std::optional<ClientLogPlatform> clientLogPlatformFromName(const QString &name);

enum class ClientLogNetwork { wifi, cellular, none, other };
QString clientLogNetworkName(ClientLogNetwork network);
// The text "none" gives the value none, while an unknown text gives nullopt; the two must not be
// mixed up.
std::optional<ClientLogNetwork> clientLogNetworkFromName(const QString &name);

namespace record {
template <>
struct ValueRules<ClientLogType> {
    // Puts the type's name before the text, so http reads "ClientLogType.http".
    static QString text(ClientLogType value) { return QStringLiteral("ClientLogType.") + clientLogTypeName(value); }
    static size_t hash(ClientLogType value) noexcept { return ::qHash(int(value)); }
};
template <>
struct ValueRules<ClientLogPlatform> {
    // Built from the wire text and not from the enumerator's name, so linuxOS reads
    // "ClientLogPlatform.linux".
    static QString text(ClientLogPlatform value)
    {
        return QStringLiteral("ClientLogPlatform.") + clientLogPlatformName(value);
    }
    static size_t hash(ClientLogPlatform value) noexcept { return ::qHash(int(value)); }
};
template <>
struct ValueRules<ClientLogNetwork> {
    static QString text(ClientLogNetwork value)
    {
        return QStringLiteral("ClientLogNetwork.") + clientLogNetworkName(value);
    }
    // Hashes the enumerator's number, so equal values have equal hashes.
    static size_t hash(ClientLogNetwork value) noexcept { return ::qHash(int(value)); }
};
} // namespace record

// One thing the client did, as the recording side makes it.
struct ClientLogRecord {
    QDateTime timestamp; // UTC
    QString sessionId;
    ClientLogLevel level = ClientLogLevel::info;
    ClientLogType type = ClientLogType::state;
    QString name;
    // Empty when the record is tied to no screen.
    std::optional<QString> screen;
    std::optional<Json> data; // an object of nulls, flags, numbers and texts

    static constexpr auto fields()
    {
        using M = ClientLogRecord;
        using record::field;
        // The tuple names every member; one added to the struct but not here would be missing from
        // the field list.
        return std::tuple{field("timestamp", &M::timestamp),
                          field("sessionId", &M::sessionId),
                          field("level", &M::level),
                          field("type", &M::type),
                          field("name", &M::name),
                          field("screen", &M::screen),
                          field("data", &M::data)};
    }
    ORLIX_RECORD(ClientLogRecord)
};

// One buffered entry as readers (the developer export) see it.
struct ClientLogBufferEntry {
    // Gives the entry its place in the buffer, whose list is kept in this order.
    qint64 seq = 0;
    QString timestamp; // the stored "ts" text, unchanged
    QString sessionId;
    // An enum, unlike the type below, so a stored level text has to be turned into a value before
    // it fits here.
    ClientLogLevel level = ClientLogLevel::info;
    // Kept as text, where ClientLogRecord has an enum, so an entry whose type matches no
    // enumerator can still be shown.
    QString type;
    QString name;
    std::optional<QString> screen;
    std::optional<Json> data;

    static constexpr auto fields()
    {
        using M = ClientLogBufferEntry;
        using record::field;
        // The names here are those of the members: the field is "timestamp", although the stored
        // key is "ts".
        return std::tuple{field("seq", &M::seq),
                          field("timestamp", &M::timestamp),
                          field("sessionId", &M::sessionId),
                          field("level", &M::level),
                          field("type", &M::type),
                          field("name", &M::name),
                          field("screen", &M::screen),
                          field("data", &M::data)};
    }
    ORLIX_RECORD(ClientLogBufferEntry)
};

// The device id stands once beside the list, because the entries themselves do not carry it.
struct ClientLogBuffer {
    QString deviceId;
    QList<ClientLogBufferEntry> entries; // in sequence order

    static constexpr auto fields()
    {
        using M = ClientLogBuffer;
        using record::field;
        return std::tuple{field("deviceId", &M::deviceId), field("entries", &M::entries)};
    }
    ORLIX_RECORD(ClientLogBuffer)
};

// What every upload batch says about the application and the device.
struct ClientLogAppInfo {
    // The default is a real platform and not an unknown one, so a sender on another system must
    // set it.
    ClientLogPlatform platform = ClientLogPlatform::linuxOS;
    qint64 build = 0;
    std::optional<QString> version;
    std::optional<QString> os;
    std::optional<QString> model;
    std::optional<QString> locale;
    // An empty optional means that the network is not known, whereas ClientLogNetwork::none is a
    // stated value of its own.
    std::optional<ClientLogNetwork> network;

    static constexpr auto fields()
    {
        using M = ClientLogAppInfo;
        using record::field;
        return std::tuple{field("platform", &M::platform), field("build", &M::build),
                          field("version", &M::version),   field("os", &M::os),
                          field("model", &M::model),       field("locale", &M::locale),
                          field("network", &M::network)};
    }
    ORLIX_RECORD(ClientLogAppInfo)
};

} // namespace orlix
