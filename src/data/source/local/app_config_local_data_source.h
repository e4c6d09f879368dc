#pragma once

#include "shared/config/flavor.h"
#include "shared/json/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class AppPreferences;
class DevConfig;

// The cached configuration "remote_app_config_v1" and the request context it
// is tied to: who asks (the token's digest), in which language, of which
// backend.
class AppConfigLocalDataSource {
public:
    // `currentBase` answers the failover's present API base.
    AppConfigLocalDataSource(std::shared_ptr<AppPreferences> preferences, std::shared_ptr<DevConfig> devConfig,
                             std::function<QString()> currentBase, Flavor flavor = currentFlavor());

    // "en", "ru" or "uk": the stored interface language when it is one of
    // them (in any case), else "en".
    QString language() const;
    // The query's entries, then "current_language", "base_url" and
    // "token_hash". Throws when the token cannot be read (keychain failure).
    QCoro::Task<Json> buildCacheContext(Json query);

    std::optional<QString> readCachedConfig() const;
    QCoro::Task<> saveCachedConfig(QString text);

private:
    QString baseUrl() const;

    std::shared_ptr<AppPreferences> preferences_;
    std::shared_ptr<DevConfig> devConfig_;
    std::function<QString()> currentBase_;
    Flavor flavor_;
};

} // namespace orlix
