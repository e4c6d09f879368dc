/*
 * Passes each stored value on to the shared preferences under a key of its own. The manifest text
 * and its check time go straight to the store and answer at once; the last API base takes the
 * preferences' own fetch and save calls, and that save is awaited.
 */
#include "data/endpoints/endpoint_local_data_source.h"

#include "data/preference/app_preferences.h"

namespace orlix {

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}
} // namespace

EndpointLocalDataSource::EndpointLocalDataSource(std::shared_ptr<AppPreferences> preferences)
    : preferences_(std::move(preferences))
{
}

std::optional<QString> EndpointLocalDataSource::manifest() const
{
    return preferences_->store().getString(key(PrefKeys::failoverManifest));
}

bool EndpointLocalDataSource::saveManifest(const QString &text)
{
    return preferences_->store().setString(key(PrefKeys::failoverManifest), text);
}

std::optional<qint64> EndpointLocalDataSource::manifestCheckedAt() const
{
    return preferences_->store().getInt(key(PrefKeys::failoverManifestSavedAt));
}

bool EndpointLocalDataSource::saveManifestCheckedAt(qint64 milliseconds)
{
    return preferences_->store().setInt(key(PrefKeys::failoverManifestSavedAt), milliseconds);
}

QString EndpointLocalDataSource::lastApiEndpoint() const
{
    return preferences_->fetchSpParam(key(PrefKeys::failoverLastApi));
}

// `base` is taken by value so that the coroutine keeps its own copy while the save is awaited.
QCoro::Task<bool> EndpointLocalDataSource::saveLastApiEndpoint(QString base)
{
    co_return co_await preferences_->saveSpParam(key(PrefKeys::failoverLastApi), base);
}

} // namespace orlix
