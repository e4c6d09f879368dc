/*
 * Translates the store's configuration into the types of the version check, which thus needs no
 * knowledge of the store.
 */
#include "app/services/app_config/app_config_update_source.h"

#include "app/services/app_config/app_config_store.h"

namespace orlix {

namespace {

UpdateStatus statusOf(AppUpdateStatus status)
{
    switch (status) {
    case AppUpdateStatus::optional:
        return UpdateStatus::optional;
    case AppUpdateStatus::requiredUpdate:
        return UpdateStatus::requiredUpdate;
    case AppUpdateStatus::none:
        break;
    }
    return UpdateStatus::none;
}

QCoro::Task<> awaitInitialized(SharedFuture<void> initializing)
{
    co_await initializing;
}

} // namespace

// Not a coroutine itself: the store's initialization starts during this call, and the returned
// task holds only the shared future, not this object.
QCoro::Task<> AppConfigUpdateSource::initialize()
{
    // The store lives as long as the process; the future is taken now.
    return awaitInitialized(store_->initialize());
}

std::optional<UpdateSection> AppConfigUpdateSource::updateSection() const
{
    const auto &cached = store_->cachedConfig();
    // No section means that no configuration is loaded, which differs from a section whose status
    // is none.
    if (!cached)
        return std::nullopt;
    const AppUpdateConfig &update = cached->config.update;
    return UpdateSection{statusOf(update.status), update.latestBuild, update.latestVersion, update.storeUrl};
}

} // namespace orlix
