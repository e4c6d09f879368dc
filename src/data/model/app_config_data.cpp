/*
 * Reads the app configuration from JSON and writes it back under the same keys. The small readers
 * share one rule: a missing key and a null mean the same, while a value of the wrong type throws
 * with its path. config_ttl_sec is the one required value. features and logs_override_until are
 * lenient and are ignored when their type is wrong. toJson writes null for unset optional values,
 * which the readers take as absent.
 */
#include "data/model/app_config_data.h"

#include "shared/exceptions/error_categories.h"
#include "shared/utils/iso_time.h"

#include <limits>

namespace orlix {

namespace {

using record::Path;

// Both {} and {"status": null} give nullptr for "status". The result points into object, so it is
// valid only while object lives and is not changed.
const Json *present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// A section object; absent or null gives none, anything but an object throws.
const Json *section(const Json &object, const char *key, const Path &path)
{
    const Json *value = present(object, key);
    if (value && !value->is_object())
        record::throwWrongType(path.member(key), *value, "an object");
    return value;
}

// Values are not converted: a number under "changelog" throws and does not become text.
std::optional<QString> optionalText(const Json &object, const char *key, const Path &path)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        record::throwWrongType(path.member(key), *value, "a text");
    return jsonString(*value);
}

// The bounds are the whole qint64 range, so negative numbers are accepted here.
std::optional<qint64> optionalWhole(const Json &object, const char *key, const Path &path)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    return record::readWholeNumber(*value, path.member(key), std::numeric_limits<qint64>::min(),
                                   std::numeric_limits<qint64>::max());
}

// Leaves into untouched when the key is absent or null, so the default set in the struct survives.
void readWhole(const Json &object, const char *key, const Path &path, qint64 &into)
{
    if (const auto value = optionalWhole(object, key, path))
        into = *value;
}

// Only true and false are accepted; 0, 1 and "true" throw. As in readWhole, an absent key keeps
// the value already in into.
void readFlag(const Json &object, const char *key, const Path &path, bool &into)
{
    const Json *value = present(object, key);
    if (!value)
        return;
    if (!value->is_boolean())
        record::throwWrongType(path.member(key), *value, "a boolean");
    into = value->get<bool>();
}

AppUpdateData readUpdate(const Json &object, const Path &path)
{
    AppUpdateData update;
    // An unknown text such as "later" keeps the struct's default status, so a new backend value
    // does not make the whole configuration unreadable. A status that is not a text still throws.
    if (const auto status = optionalText(object, "status", path)) {
        if (*status == QLatin1String("optional"))
            update.status = AppUpdateStatus::optional;
        else if (*status == QLatin1String("required"))
            update.status = AppUpdateStatus::requiredUpdate;
    }
    update.changelog = optionalText(object, "changelog", path);
    update.latestBuild = optionalWhole(object, "latest_build", path);
    update.latestVersion = optionalText(object, "latest_version", path);
    update.minBuild = optionalWhole(object, "min_build", path);
    update.minVersion = optionalText(object, "min_version", path);
    update.storeUrl = optionalText(object, "store_url", path);
    return update;
}

// Runs only when the section is present. Without it, fromJson leaves AppLogsData with its own
// defaults, and the value of enabled set here does not apply.
AppLogsData readLogs(const Json &object, const Path &path)
{
    AppLogsData logs;
    logs.enabled = true; // a present section without "enabled" is on
    readFlag(object, "enabled", path, logs.enabled);
    // An unknown level name becomes error, while a missing one keeps the struct's default level.
    if (const auto level = optionalText(object, "level", path))
        logs.level = clientLogLevelFromName(*level).value_or(ClientLogLevel::error);
    readWhole(object, "batch_max_bytes", path, logs.batchMaxBytes);
    readWhole(object, "batch_max_entries", path, logs.batchMaxEntries);
    readWhole(object, "buffer_max_bytes", path, logs.bufferMaxBytes);
    readWhole(object, "flush_interval_sec", path, logs.flushIntervalSec);
    readWhole(object, "flush_threshold_entries", path, logs.flushThresholdEntries);
    readFlag(object, "http_bodies_on_error", path, logs.httpBodiesOnError);
    return logs;
}

AppLinksData readLinks(const Json &object, const Path &path)
{
    AppLinksData links;
    links.cabinet = optionalText(object, "cabinet", path);
    links.plans = optionalText(object, "plans", path);
    links.signUp = optionalText(object, "sign_up", path);
    links.signIn = optionalText(object, "sign_in", path);
    links.forgotPassword = optionalText(object, "forgot_password", path);
    links.terms = optionalText(object, "terms", path);
    links.privacy = optionalText(object, "privacy", path);
    links.rules = optionalText(object, "rules", path);
    links.site = optionalText(object, "site", path);
    return links;
}

// Keeps the key in the output even when there is no value; present() reads the null back as
// absent.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? toJson(*text) : Json(nullptr);
}

Json wholeOrNull(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// readUpdate has no case for "none", so that text reads back as the status AppUpdateData starts
// with. With no default label, compilers can warn here when a new status is added.
QString statusText(AppUpdateStatus status)
{
    switch (status) {
    case AppUpdateStatus::optional:
        return QStringLiteral("optional");
    case AppUpdateStatus::requiredUpdate:
        return QStringLiteral("required");
    case AppUpdateStatus::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

AppConfigData AppConfigData::fromJson(const Json &json)
{
    // The starting point of the paths given in type errors; each section extends it with its own
    // key.
    const Path root{nullptr, {}, -1, "AppConfigData"};
    if (!json.is_object())
        record::throwWrongType(root, json, "an object");
    // Filled locally and returned at the end, so a throw on the way leaves the caller without a
    // half-read configuration.
    AppConfigData config;
    if (const Json *update = section(json, "update", root))
        config.update = readUpdate(*update, root.member("update"));
    if (const Json *logs = section(json, "logs", root))
        config.logs = readLogs(*logs, root.member("logs"));
    if (const Json *links = section(json, "links", root))
        config.links = readLinks(*links, root.member("links"));
    // Copied as it stands, without a check of its members. An array or a text here is skipped,
    // whereas the sections above throw for it.
    if (const Json *features = present(json, "features"); features && features->is_object())
        config.features = *features;

    // Only a JSON integer above 0: 3600.5 and "3600" are refused.
    const Json *ttl = present(json, "config_ttl_sec");
    if (!ttl || !(ttl->is_number_integer() || ttl->is_number_unsigned()))
        throw FormatError(QStringLiteral("Invalid app configuration"));
    // The JSON library stores signed and unsigned integers apart, so each is tested in its own
    // type. An unsigned value above 9223372036854775807 does not fit qint64 and has to be refused
    // before the conversion below.
    if (ttl->is_number_unsigned() ? ttl->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())
                                  : ttl->get<std::int64_t>() <= 0)
        throw FormatError(QStringLiteral("Invalid app configuration"));
    config.configTtlSec = ttl->get<std::int64_t>();
    // Catches an unsigned 0, which gets past the check above because unsigned values are tested
    // there only for being too large.
    if (config.configTtlSec <= 0)
        throw FormatError(QStringLiteral("Invalid app configuration"));

    // A value that is not a text counts as no override and does not throw.
    if (const Json *until = present(json, "logs_override_until"); until && until->is_string())
        config.logsOverrideUntil = parseIsoTime(jsonString(*until));
    return config;
}

Json AppConfigData::toJson() const
{
    Json json = Json::object();
    // u refers into json, so the section is filled before the next key is added; a container that
    // moves its elements as it grows would leave u dangling.
    Json &u = json["update"] = Json::object();
    // The leading :: is needed because plain toJson would find this member function, which takes
    // no argument and hides the free one.
    u["status"] = ::orlix::toJson(statusText(update.status));
    u["changelog"] = textOrNull(update.changelog);
    u["latest_build"] = wholeOrNull(update.latestBuild);
    u["latest_version"] = textOrNull(update.latestVersion);
    u["min_build"] = wholeOrNull(update.minBuild);
    u["min_version"] = textOrNull(update.minVersion);
    u["store_url"] = textOrNull(update.storeUrl);

    Json &l = json["logs"] = Json::object();
    l["enabled"] = logs.enabled;
    l["level"] = ::orlix::toJson(clientLogLevelName(logs.level));
    l["batch_max_bytes"] = logs.batchMaxBytes;
    l["batch_max_entries"] = logs.batchMaxEntries;
    l["buffer_max_bytes"] = logs.bufferMaxBytes;
    l["flush_interval_sec"] = logs.flushIntervalSec;
    l["flush_threshold_entries"] = logs.flushThresholdEntries;
    l["http_bodies_on_error"] = logs.httpBodiesOnError;

    Json &k = json["links"] = Json::object();
    k["cabinet"] = textOrNull(links.cabinet);
    k["plans"] = textOrNull(links.plans);
    k["sign_up"] = textOrNull(links.signUp);
    k["sign_in"] = textOrNull(links.signIn);
    k["forgot_password"] = textOrNull(links.forgotPassword);
    k["terms"] = textOrNull(links.terms);
    k["privacy"] = textOrNull(links.privacy);
    k["rules"] = textOrNull(links.rules);
    k["site"] = textOrNull(links.site);

    // A features value that is not an object, such as the null of a default-made Json, is written
    // as {}.
    json["features"] = features.is_object() ? features : Json::object();
    json["config_ttl_sec"] = configTtlSec;
    json["logs_override_until"] =
        logsOverrideUntil ? ::orlix::toJson(formatIsoTime(*logsOverrideUntil)) : Json(nullptr);
    return json;
}

} // namespace orlix
