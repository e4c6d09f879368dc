/*
 * Adapts EndpointStore to the port that EndpointRecoveryController works with. Calls go straight
 * through to the store, and three of its change signals are joined into the single changed()
 * signal. The store is held weakly: once it is destroyed, flags read false, commands do nothing
 * and an import fails.
 */
#include "app/common_ui/endpoint_store_recovery.h"

#include "app/stores/endpoint_store.h"

namespace orlix::kit {

EndpointStoreRecovery::EndpointStoreRecovery(EndpointStore &store, QObject *parent)
    : EndpointRecoveryPort(parent), store_(&store)
{
    // The controller hears of the store only through changed(), so a further flag added to the
    // port needs its own connection here.
    connect(&store, &EndpointStore::isImportingChanged, this, &EndpointRecoveryPort::changed);
    connect(&store, &EndpointStore::importFailedChanged, this, &EndpointRecoveryPort::changed);
    connect(&store, &EndpointStore::connectionFailedChanged, this, &EndpointRecoveryPort::changed);
}

bool EndpointStoreRecovery::isImporting() const
{
    return store_ && store_->isImporting();
}

bool EndpointStoreRecovery::importFailed() const
{
    return store_ && store_->importFailed();
}

bool EndpointStoreRecovery::connectionFailed() const
{
    return store_ && store_->connectionFailed();
}

void EndpointStoreRecovery::reset()
{
    if (store_)
        store_->reset();
}

void EndpointStoreRecovery::clearError()
{
    if (store_)
        store_->clearError();
}

QCoro::Task<bool> EndpointStoreRecovery::importCode(QString code)
{
    // Thrown inside the coroutine, so it reaches the caller when the task is awaited, where
    // pasteCodeAsync() treats it as a failed step.
    if (!store_)
        throw PlatformFailure("the endpoint store is gone");
    co_return co_await store_->importCode(std::move(code));
}

std::optional<QUrl> EndpointStoreRecovery::telegramUrl() const
{
    if (!store_)
        return std::nullopt;
    const QUrl url = store_->telegramUrl();
    // An empty or malformed address becomes no address, which makes hasTelegram() false.
    if (url.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

} // namespace orlix::kit
