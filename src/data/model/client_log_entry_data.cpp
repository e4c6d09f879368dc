/*
 * Converts one log entry between the domain's record, the stored struct and JSON. fromRecord joins
 * a sequence number to a record and fixes its time and type as text; toJson writes that struct,
 * and fromJson reads it back, throwing FormatError at the first broken rule. The overflow marker
 * takes the same route: overflowRecord builds it as an ordinary record, and makeOverflow hands it
 * to fromRecord.
 */
#include "data/model/client_log_entry_data.h"

#include "shared/exceptions/error_categories.h"
#include "shared/utils/iso_time.h"

#include <cmath>
#include <limits>

namespace orlix {

namespace {

[[noreturn]] void invalidEntry()
{
    throw FormatError(QStringLiteral("Invalid client log buffer entry"));
}

QString requiredText(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        invalidEntry();
    return jsonString(*found);
}

} // namespace

// The sequence number is not checked here, but fromJson refuses any below 1, so numbering has to
// start at 1 for entries to be read back.
ClientLogEntryData ClientLogEntryData::fromRecord(qint64 seq, const ClientLogRecord &record)
{
    ClientLogEntryData entry;
    entry.seq = seq;
    entry.timestamp = formatIsoTime(record.timestamp);
    entry.sessionId = record.sessionId;
    entry.level = record.level;
    entry.type = clientLogTypeName(record.type);
    entry.name = record.name;
    entry.screen = record.screen;
    entry.data = record.data;
    return entry;
}

ClientLogEntryData ClientLogEntryData::fromJson(const Json &json)
{
    if (!json.is_object())
        invalidEntry();
    ClientLogEntryData entry;
    const auto seq = json.find("seq");
    if (seq == json.end() || !seq->is_number())
        invalidEntry();
    // A fraction is dropped; a number no sequence can be is refused.
    const double number = seq->get<double>();
    // The test runs before the cut, so 0.5 is refused and never becomes 0, while 7.9 passes and
    // gives 7.
    if (!std::isfinite(number) || number < 1 || number >= double(std::numeric_limits<qint64>::max()))
        invalidEntry();
    // An integer skips the double, which would turn 9007199254740993 into 9007199254740992.
    entry.seq = seq->is_number_integer() ? seq->get<qint64>() : qint64(number);
    entry.timestamp = requiredText(json, "ts");
    entry.sessionId = requiredText(json, "session_id");
    // The level must be a name the domain knows, whereas "type" below is kept as whatever text it
    // holds.
    const auto level = clientLogLevelFromName(requiredText(json, "level"));
    if (!level)
        invalidEntry();
    entry.level = *level;
    entry.type = requiredText(json, "type");
    entry.name = requiredText(json, "name");
    // Null is read as absent, and toJson then leaves the key out.
    if (const auto screen = json.find("screen"); screen != json.end() && !screen->is_null()) {
        if (!screen->is_string())
            invalidEntry();
        entry.screen = jsonString(*screen);
    }
    // An empty object is kept as data and is written back, unlike a missing or null value.
    if (const auto data = json.find("data"); data != json.end() && !data->is_null()) {
        if (!data->is_object())
            invalidEntry();
        entry.data = *data;
    }
    return entry;
}

Json ClientLogEntryData::toJson() const
{
    Json json = Json::object();
    json["seq"] = seq;
    json["ts"] = ::orlix::toJson(timestamp);
    json["session_id"] = ::orlix::toJson(sessionId);
    json["level"] = ::orlix::toJson(clientLogLevelName(level));
    json["type"] = ::orlix::toJson(type);
    json["name"] = ::orlix::toJson(name);
    if (screen)
        json["screen"] = ::orlix::toJson(*screen);
    if (data)
        json["data"] = *data;
    return json;
}

ClientLogRecord overflowRecord(const ClientLogRecord &trigger, qint64 dropped)
{
    ClientLogRecord marker;
    // The time comes from the trigger and not from the clock, so the marker lines up with the
    // entry that caused it.
    marker.timestamp = trigger.timestamp;
    marker.sessionId = trigger.sessionId;
    // The level is fixed, whatever the trigger's own level was.
    marker.level = ClientLogLevel::warn;
    marker.type = ClientLogType::state;
    marker.name = QStringLiteral("buffer_overflow");
    marker.screen = trigger.screen;
    Json data = Json::object();
    data["dropped"] = dropped;
    marker.data = data;
    return marker;
}

ClientLogEntryData makeOverflow(qint64 seq, const ClientLogRecord &trigger, qint64 dropped)
{
    return ClientLogEntryData::fromRecord(seq, overflowRecord(trigger, dropped));
}

} // namespace orlix
