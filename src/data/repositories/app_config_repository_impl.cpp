/*
 * Fetches the application configuration and keeps the reply as JSON text, together with its time
 * and the request context it was made for. Both fetch and readCached build the same query and have
 * the local source turn it into a context. fetch compares the contexts before and after the
 * request, readCached the stored one with the present one. Exceptions from the request or the save
 * pass through fetch, while readCached turns its own into none.
 */
#include "data/repositories/app_config_repository_impl.h"

#include "data/mapper/app_config_data_mapper.h"
#include "data/source/local/app_config_local_data_source.h"
#include "data/source/remote/app_config/app_config_api_service.h"
#include "shared/async/clock.h"
#include "shared/utils/iso_time.h"

namespace orlix {

AppConfigRepositoryImpl::AppConfigRepositoryImpl(std::shared_ptr<AppConfigRemoteDataSource> remote,
                                                 std::shared_ptr<AppConfigLocalDataSource> local, Clock &clock)
    : remote_(std::move(remote)), local_(std::move(local)), clock_(clock)
{
}

Json AppConfigRepositoryImpl::buildQuery(qint64 build, const std::optional<QString> &deviceId, const QString &platform,
                                         const QString &version) const
{
    Json query = Json::object();
    query["platform"] = toJson(platform);
    query["version"] = toJson(version);
    query["build"] = build;
    query["lang"] = toJson(local_->language());
    // Without a device id the field is left out of the query, not sent as null.
    if (deviceId)
        query["device_id"] = toJson(*deviceId);
    return query;
}

QCoro::Task<std::optional<CachedAppConfig>>
AppConfigRepositoryImpl::fetch(qint64 build, std::optional<QString> deviceId, QString platform, QString version)
{
    // What is needed after a wait is copied out of the object first, so the coroutine does not
    // touch the repository once it has been suspended. The clock is only a reference and must
    // outlive the request.
    auto generation = fetchGeneration_;
    auto remote = remote_;
    auto local = local_;
    Clock &clock = clock_;
    // Of two overlapping fetches the first takes 1 and the second 2. When the first reply arrives
    // the counter stands at 2, so that caller still gets its configuration but the cache is left
    // to the second.
    const qint64 mine = ++*generation;
    const Json query = buildQuery(build, deviceId, platform, version);

    const Json before = co_await local->buildCacheContext(query);
    const AppConfigData reply = co_await remote->fetchConfig(query);
    const Json after = co_await local->buildCacheContext(query);
    // Signed in or out, another language or another backend meanwhile: the
    // reply belongs to a context that is gone.
    if (jsonText(before) != jsonText(after))
        co_return std::nullopt;

    CachedAppConfig cached{AppConfigDataMapper::toModel(reply), clock.nowUtc()};
    if (*generation == mine) {
        Json entry = Json::object();
        entry["config"] = reply.toJson();
        entry["fetched_at"] = toJson(formatIsoTime(cached.fetchedAt));
        entry["context"] = before;
        co_await local->saveCachedConfig(jsonText(entry));
    }
    co_return cached;
}

QCoro::Task<std::optional<CachedAppConfig>>
AppConfigRepositoryImpl::readCached(qint64 build, std::optional<QString> deviceId, QString platform, QString version)
{
    auto local = local_;
    try {
        const std::optional<QString> text = local->readCachedConfig();
        if (!text || text->size() > kMaxCachedTextBytes)
            co_return std::nullopt;
        const Json stored = Json::parse(text->toStdString());
        if (!stored.is_object())
            co_return std::nullopt;
        // Built before the first wait, because it reads a member of the repository.
        const Json query = buildQuery(build, deviceId, platform, version);
        const Json context = co_await local->buildCacheContext(query);
        const auto storedContext = stored.find("context");
        // An entry with no stored context counts as one made for another context.
        if (storedContext == stored.end() || jsonText(*storedContext) != jsonText(context))
            co_return std::nullopt;
        const auto config = stored.find("config");
        const auto fetchedAt = stored.find("fetched_at");
        if (config == stored.end() || fetchedAt == stored.end() || !fetchedAt->is_string())
            co_return std::nullopt;
        const RemoteAppConfig model = AppConfigDataMapper::toModel(AppConfigData::fromJson(*config));
        const std::optional<QDateTime> when = parseIsoTime(jsonString(*fetchedAt));
        if (!when)
            co_return std::nullopt;
        co_return CachedAppConfig{model, *when};
    } catch (...) {
        // The cache read never fails: whatever is wrong with it, it is not used.
        co_return std::nullopt;
    }
}

} // namespace orlix
