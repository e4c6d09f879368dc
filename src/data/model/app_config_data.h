/*
 * Models the app configuration as plain value structs: update details, log upload limits, links,
 * free-form features and a lifetime in seconds. AppConfigData holds the three sections by value,
 * so a default-constructed one already carries no update, logging switched off and no links. In
 * each struct, fields() pairs a member's name with its pointer, and ORLIX_RECORD stands beside
 * that list. The names there are the C++ ones, not the JSON keys, so the conversion goes through
 * AppConfigData::fromJson and toJson.
 */
#pragma once

#include "domain/entity/app_config_model.h"
#include "shared/json/json.h"
#include "shared/record/extra_value_rules.h"
#include "shared/record/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orlix {

// The reply of GET "/app/config" (no envelope). Reading is strict about types
// and lenient about absence, with the defaults of each section; writing puts
// every key, an absent value as null, so a cached copy reads back the same.
// The enums are the domain's, by position.

struct AppUpdateData {
    AppUpdateStatus status = AppUpdateStatus::none;
    std::optional<QString> changelog;
    // An empty build means the reply gave none, which is not the same as build 0, so test it
    // before comparing numbers.
    std::optional<qint64> latestBuild;
    std::optional<QString> latestVersion;
    std::optional<qint64> minBuild;
    std::optional<QString> minVersion;
    std::optional<QString> storeUrl;

    // Code that walks the record through fields() sees just what is listed here, so a new member
    // needs its own entry.
    static constexpr auto fields()
    {
        using M = AppUpdateData;
        using record::field;
        return std::tuple{field("status", &M::status),           field("changelog", &M::changelog),
                          field("latestBuild", &M::latestBuild), field("latestVersion", &M::latestVersion),
                          field("minBuild", &M::minBuild),       field("minVersion", &M::minVersion),
                          field("storeUrl", &M::storeUrl)};
    }
    ORLIX_RECORD(AppUpdateData)
};

struct AppLogsData {
    bool enabled = false;
    ClientLogLevel level = ClientLogLevel::error;
    // This is 256 * 1024 bytes. The buffer limit below is 5 * 1024 * 1024, so it has room for 20
    // batches of this size.
    qint64 batchMaxBytes = 262144;
    qint64 batchMaxEntries = 500;
    qint64 bufferMaxBytes = 5242880;
    qint64 flushIntervalSec = 300;
    // The default threshold lies below batchMaxEntries, so the 200 entries that reach it fit into
    // one batch of at most 500.
    qint64 flushThresholdEntries = 200;
    bool httpBodiesOnError = true;

    static constexpr auto fields()
    {
        using M = AppLogsData;
        using record::field;
        return std::tuple{field("enabled", &M::enabled),
                          field("level", &M::level),
                          field("batchMaxBytes", &M::batchMaxBytes),
                          field("batchMaxEntries", &M::batchMaxEntries),
                          field("bufferMaxBytes", &M::bufferMaxBytes),
                          field("flushIntervalSec", &M::flushIntervalSec),
                          field("flushThresholdEntries", &M::flushThresholdEntries),
                          field("httpBodiesOnError", &M::httpBodiesOnError)};
    }
    ORLIX_RECORD(AppLogsData)
};

struct AppLinksData {
    std::optional<QString> cabinet;
    std::optional<QString> plans;
    std::optional<QString> signUp;
    std::optional<QString> signIn;
    std::optional<QString> forgotPassword;
    std::optional<QString> terms;
    std::optional<QString> privacy;
    std::optional<QString> rules;
    std::optional<QString> site;

    static constexpr auto fields()
    {
        using M = AppLinksData;
        using record::field;
        return std::tuple{field("cabinet", &M::cabinet),
                          field("plans", &M::plans),
                          field("signUp", &M::signUp),
                          field("signIn", &M::signIn),
                          field("forgotPassword", &M::forgotPassword),
                          field("terms", &M::terms),
                          field("privacy", &M::privacy),
                          field("rules", &M::rules),
                          field("site", &M::site)};
    }
    ORLIX_RECORD(AppLinksData)
};

struct AppConfigData {
    AppUpdateData update;
    AppLogsData logs;
    AppLinksData links;
    // A default-constructed Json is null, so the explicit object lets callers look up keys even
    // when no features were set.
    Json features = Json::object();
    // Zero is only the value before reading: fromJson refuses a reply without "config_ttl_sec" and
    // does not fall back to this default.
    qint64 configTtlSec = 0;
    std::optional<QDateTime> logsOverrideUntil; // UTC

    static constexpr auto fields()
    {
        using M = AppConfigData;
        using record::field;
        return std::tuple{field("update", &M::update),
                          field("logs", &M::logs),
                          field("links", &M::links),
                          field("features", &M::features),
                          field("configTtlSec", &M::configTtlSec),
                          field("logsOverrideUntil", &M::logsOverrideUntil)};
    }
    ORLIX_RECORD(AppConfigData)

    // Throws FormatError "Invalid app configuration" for a missing or bad
    // "config_ttl_sec", TypeError for a value of the wrong JSON type.
    static AppConfigData fromJson(const Json &json);
    Json toJson() const;
};

} // namespace orlix
