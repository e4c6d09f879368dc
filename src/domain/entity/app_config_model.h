#pragma once

#include "domain/entity/client_log_level.h"
#include "shared/json/json.h"
#include "shared/record/extra_value_rules.h"
#include "shared/record/record.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <optional>

namespace orlix {

enum class AppUpdateStatus { none, optional, requiredUpdate };

namespace record {
template <>
struct ValueRules<AppUpdateStatus> {
    static QString text(AppUpdateStatus value)
    {
        switch (value) {
        case AppUpdateStatus::optional:
            return QStringLiteral("AppUpdateStatus.optional");
        case AppUpdateStatus::requiredUpdate:
            return QStringLiteral("AppUpdateStatus.requiredUpdate");
        case AppUpdateStatus::none:
            break;
        }
        return QStringLiteral("AppUpdateStatus.none");
    }
    static size_t hash(AppUpdateStatus value) noexcept { return ::qHash(int(value)); }
};
} // namespace record

struct AppUpdateConfig {
    AppUpdateStatus status = AppUpdateStatus::none;
    std::optional<QString> changelog;
    std::optional<qint64> latestBuild;
    std::optional<QString> latestVersion;
    std::optional<qint64> minBuild;
    std::optional<QString> minVersion;
    std::optional<QString> storeUrl;

    static constexpr auto fields()
    {
        using M = AppUpdateConfig;
        using record::field;
        return std::tuple{field("status", &M::status),           field("changelog", &M::changelog),
                          field("latestBuild", &M::latestBuild), field("latestVersion", &M::latestVersion),
                          field("minBuild", &M::minBuild),       field("minVersion", &M::minVersion),
                          field("storeUrl", &M::storeUrl)};
    }
    ORLIX_RECORD(AppUpdateConfig)
};

// The client-diagnostics policy as the backend sent it; the client-log side
// limits each number to its own range when it applies them.
struct AppLogsConfig {
    bool enabled = false;
    ClientLogLevel level = ClientLogLevel::error;
    qint64 batchMaxBytes = 262144;
    qint64 batchMaxEntries = 500;
    qint64 bufferMaxBytes = 5242880;
    qint64 flushIntervalSec = 300;
    qint64 flushThresholdEntries = 200;
    bool httpBodiesOnError = true;

    static constexpr auto fields()
    {
        using M = AppLogsConfig;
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
    ORLIX_RECORD(AppLogsConfig)
};

struct AppLinksConfig {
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
        using M = AppLinksConfig;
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
    ORLIX_RECORD(AppLinksConfig)
};

struct RemoteAppConfig {
    AppUpdateConfig update;
    AppLogsConfig logs;
    AppLinksConfig links;
    Json features = Json::object(); // text keys to JSON values, in the backend's order
    qint64 ttl = 0;                 // seconds, above 0
    std::optional<QDateTime> logsOverrideUntil;

    static constexpr auto fields()
    {
        using M = RemoteAppConfig;
        using record::field;
        return std::tuple{field("update", &M::update), field("logs", &M::logs),
                          field("links", &M::links),   field("features", &M::features),
                          field("ttl", &M::ttl),       field("logsOverrideUntil", &M::logsOverrideUntil)};
    }
    ORLIX_RECORD(RemoteAppConfig)
};

struct CachedAppConfig {
    // A shorter time to live counts as this long: a backend that sends 1 s
    // would have the configuration fetched, and the preference file
    // rewritten, every second.
    static constexpr qint64 kMinTtlSec = 60;
    // A longer one counts as this long: it outlasts any run of the program,
    // and date arithmetic holds it (10^16 s, turned into milliseconds,
    // overflows; a date that far off is no date at all, and a configuration
    // that ends on no date counted as expired for good).
    static constexpr qint64 kMaxTtlSec = 100LL * 366 * 24 * 3600;

    RemoteAppConfig config;
    QDateTime fetchedAt; // UTC

    // The time to live that counts, from kMinTtlSec to kMaxTtlSec.
    qint64 effectiveTtlSec() const { return std::clamp(config.ttl, kMinTtlSec, kMaxTtlSec); }
    // Expired when the clock stands before the fetch (it was set back), at or
    // after the end of the time to live, or at or after the logs override.
    bool isExpired(const QDateTime &now) const;
    // When the configuration stops being current: the end of its time to
    // live, or the logs override when that comes first.
    QDateTime validUntil() const;

    static constexpr auto fields()
    {
        using M = CachedAppConfig;
        using record::field;
        return std::tuple{field("config", &M::config), field("fetchedAt", &M::fetchedAt)};
    }
    ORLIX_RECORD(CachedAppConfig)
};

} // namespace orlix
