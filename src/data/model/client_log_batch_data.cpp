/*
 * Writes log batches as JSON and reads a stored one back. On the way out, toData turns the
 * domain's platform and network values into their names, and the toJson methods build the nested
 * object. On the way in, fromText parses the text and checks it field by field. Malformed JSON, a
 * missing required value and an unknown name end in the same FormatError, so the caller gets a
 * complete batch or none.
 */
#include "data/model/client_log_batch_data.h"

#include "shared/exceptions/error_categories.h"
#include "shared/utils/iso_time.h"

#include <cmath>
#include <limits>

namespace orlix {

namespace {

// It must keep throwing: callers dereference an iterator right after their check and rely on never
// getting there when the check failed.
[[noreturn]] void invalidBatch()
{
    throw FormatError(QStringLiteral("Invalid pending batch"));
}

// An empty string passes; only a missing key or a value of another type is refused.
QString requiredText(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        invalidBatch();
    return jsonString(*found);
}

// Null counts as absent, but a present value of the wrong type still rejects the whole batch.
std::optional<QString> optionalText(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        invalidBatch();
    return jsonString(*found);
}

// The match is exact and case-sensitive. A new reason must be added here too, or a stored batch
// that carries it can't be read back.
bool isReason(const QString &text)
{
    for (const char *name : {"periodic", "threshold", "foreground", "launch", "ticket"}) {
        if (text == QLatin1String(name))
            return true;
    }
    return false;
}

ClientLogAppData readApp(const Json &json)
{
    if (!json.is_object())
        invalidBatch();
    ClientLogAppData app;
    app.platform = requiredText(json, "platform");
    if (!clientLogPlatformFromName(app.platform))
        invalidBatch();
    const auto build = json.find("build");
    if (build == json.end() || !build->is_number())
        invalidBatch();
    const double number = build->get<double>();
    // The qint64 maximum rounds up to 2^63 as a double, so ">=" refuses 2^63 itself, which the
    // cast below could not hold.
    if (!std::isfinite(number) || std::fabs(number) >= double(std::numeric_limits<qint64>::max()))
        invalidBatch();
    // Integers are read directly because a double loses digits above 2^53. A fraction is cut
    // toward zero: 12.9 gives 12.
    app.build = build->is_number_integer() ? build->get<qint64>() : qint64(number);
    app.version = optionalText(json, "version");
    app.os = optionalText(json, "os");
    app.model = optionalText(json, "model");
    app.locale = optionalText(json, "locale");
    app.network = optionalText(json, "network");
    if (app.network && !clientLogNetworkFromName(*app.network))
        invalidBatch();
    return app;
}

} // namespace

Json ClientLogAppData::toJson() const
{
    Json json = Json::object();
    // The member toJson() hides the free functions of that name, so the call has to be qualified.
    json["platform"] = ::orlix::toJson(platform);
    json["build"] = build;
    const auto put = [&json](const char *key, const std::optional<QString> &value) {
        if (value)
            json[key] = ::orlix::toJson(*value);
    };
    put("version", version);
    put("os", os);
    put("model", model);
    put("locale", locale);
    put("network", network);
    return json;
}

ClientLogAppData ClientLogAppInfoDataMapper::toData(const ClientLogAppInfo &info)
{
    ClientLogAppData app;
    app.platform = clientLogPlatformName(info.platform);
    app.build = info.build;
    app.version = info.version;
    app.os = info.os;
    app.model = info.model;
    app.locale = info.locale;
    if (info.network)
        app.network = clientLogNetworkName(*info.network);
    return app;
}

Json ClientLogBatchData::toJson() const
{
    Json json = Json::object();
    json["id"] = ::orlix::toJson(id);
    json["device_id"] = ::orlix::toJson(deviceId);
    json["sent_at"] = ::orlix::toJson(sentAt);
    json["reason"] = ::orlix::toJson(reason);
    json["app"] = app.toJson();
    Json entries = Json::array();
    for (const ClientLogEntryData &entry : logs)
        entries.push_back(entry.toJson());
    json["logs"] = std::move(entries);
    return json;
}

ClientLogBatchData ClientLogBatchData::fromText(const QByteArray &text)
{
    Json json;
    try {
        json = Json::parse(text.toStdString());
    } catch (const Json::exception &) {
        invalidBatch();
    }
    if (!json.is_object())
        invalidBatch();
    ClientLogBatchData batch;
    batch.id = requiredText(json, "id");
    batch.deviceId = requiredText(json, "device_id");
    batch.sentAt = requiredText(json, "sent_at");
    // The parsed time is only a check; the text itself is kept, so it is written again unchanged.
    if (!parseIsoTime(batch.sentAt))
        invalidBatch();
    batch.reason = requiredText(json, "reason");
    if (!isReason(batch.reason))
        invalidBatch();
    const auto app = json.find("app");
    if (app == json.end())
        invalidBatch();
    batch.app = readApp(*app);
    const auto logs = json.find("logs");
    if (logs == json.end() || !logs->is_array())
        invalidBatch();
    // A bad entry is reported as a bad batch, so callers have one message to expect. An empty
    // "logs" array passes.
    try {
        for (const Json &entry : *logs)
            batch.logs.append(ClientLogEntryData::fromJson(entry));
    } catch (const FormatError &) {
        invalidBatch();
    }
    // The bytes are kept as given and not rebuilt with toJson(), so spacing, key order and unknown
    // keys survive as well.
    batch.text = text;
    return batch;
}

} // namespace orlix
