#pragma once

#include "domain/entity/client_log_model.h"
#include "shared/json/json.h"

#include <QString>

#include <optional>

namespace orlix {

// One buffered entry, as it is stored in the box and sent in a batch. Keys in
// the writer's order: "seq", "ts", "session_id", "level", "type", "name", then
// "screen" and "data" only when present.
struct ClientLogEntryData {
    qint64 seq = 0;
    QString timestamp; // "ts"
    QString sessionId;
    ClientLogLevel level = ClientLogLevel::info;
    QString type;
    QString name;
    std::optional<QString> screen;
    std::optional<Json> data; // an object

    bool operator==(const ClientLogEntryData &) const = default;

    static ClientLogEntryData fromRecord(qint64 seq, const ClientLogRecord &record);
    // Throws FormatError "Invalid client log buffer entry" for anything that
    // breaks the entry's rules.
    static ClientLogEntryData fromJson(const Json &json);
    Json toJson() const;
    QString toText() const { return jsonText(toJson()); }
};

// The overflow marker that an append leaves when it removed or refused entries:
// `dropped` of them, at the time, session and screen of `trigger`.
ClientLogRecord overflowRecord(const ClientLogRecord &trigger, qint64 dropped);
ClientLogEntryData makeOverflow(qint64 seq, const ClientLogRecord &trigger, qint64 dropped);

} // namespace orlix
