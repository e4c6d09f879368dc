#pragma once

#include "domain/repositories/app_config_repository.h"
#include "shared/json/json.h"

#include <memory>

namespace orlix {

class AppConfigLocalDataSource;
class AppConfigRemoteDataSource;
class Clock;

class AppConfigRepositoryImpl final : public AppConfigRepository {
public:
    // A cached copy larger than this is not read.
    static constexpr qsizetype kMaxCachedTextBytes = 512 * 1024;

    AppConfigRepositoryImpl(std::shared_ptr<AppConfigRemoteDataSource> remote,
                            std::shared_ptr<AppConfigLocalDataSource> local, Clock &clock);

    // Gives none when the request context changed while the request ran;
    // only the newest fetch writes the cache.
    QCoro::Task<std::optional<CachedAppConfig>> fetch(qint64 build, std::optional<QString> deviceId, QString platform,
                                                      QString version) override;
    // None for anything but a readable copy made for the present context.
    QCoro::Task<std::optional<CachedAppConfig>> readCached(qint64 build, std::optional<QString> deviceId,
                                                           QString platform, QString version) override;

private:
    Json buildQuery(qint64 build, const std::optional<QString> &deviceId, const QString &platform,
                    const QString &version) const;

    std::shared_ptr<AppConfigRemoteDataSource> remote_;
    std::shared_ptr<AppConfigLocalDataSource> local_;
    Clock &clock_;
    std::shared_ptr<qint64> fetchGeneration_ = std::make_shared<qint64>(0);
};

} // namespace orlix
