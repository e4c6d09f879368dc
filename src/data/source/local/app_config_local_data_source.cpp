/*
 * Stores the cached app configuration as text and builds the context that describes the request it
 * belongs to. Language and base URL come from settings and the token from an awaited read; the
 * cached text itself passes through unparsed.
 */
#include "data/source/local/app_config_local_data_source.h"

#include "data/dev/dev_config.h"
#include "data/preference/app_preferences.h"

#include <QCryptographicHash>

namespace orlix {

AppConfigLocalDataSource::AppConfigLocalDataSource(std::shared_ptr<AppPreferences> preferences,
                                                   std::shared_ptr<DevConfig> devConfig,
                                                   std::function<QString()> currentBase, Flavor flavor)
    : preferences_(std::move(preferences)), devConfig_(std::move(devConfig)), currentBase_(std::move(currentBase)),
      flavor_(flavor)
{
}

QString AppConfigLocalDataSource::language() const
{
    const QString stored = preferences_->localization().toLower();
    if (stored == QLatin1String("en") || stored == QLatin1String("ru") || stored == QLatin1String("uk"))
        return stored;
    return QStringLiteral("en");
}

QString AppConfigLocalDataSource::baseUrl() const
{
    // A develop build takes the developer configuration's address in any case, other flavours only
    // when an override is set.
    if (flavor_ == Flavor::develop || !devConfig_->baseUrlOverride().isEmpty())
        return devConfig_->effectiveBaseUrl();
    // Calling an empty std::function would throw, so a missing callback gives an empty address.
    return currentBase_ ? currentBase_() : QString();
}

QCoro::Task<Json> AppConfigLocalDataSource::buildCacheContext(Json query)
{
    // Read what is needed before the one await: the token read may suspend.
    Json context = std::move(query);
    context["current_language"] = toJson(language());
    context["base_url"] = toJson(baseUrl());
    // The local copy keeps the store alive if this object is destroyed during the await; no member
    // is touched afterwards.
    auto preferences = preferences_;
    const QString token = co_await preferences->_readAuthString();
    // Only the digest, 64 hex digits, enters the context, not the token.
    const QByteArray digest = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
    context["token_hash"] = digest.toStdString();
    co_return context;
}

std::optional<QString> AppConfigLocalDataSource::readCachedConfig() const
{
    return preferences_->cachedAppConfig();
}

QCoro::Task<> AppConfigLocalDataSource::saveCachedConfig(QString text)
{
    auto preferences = preferences_;
    co_await preferences->saveCachedAppConfig(text);
}

} // namespace orlix
