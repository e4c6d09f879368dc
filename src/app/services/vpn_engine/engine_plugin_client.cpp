/*
 * Adapts the futures of the engine channel to coroutines. Both initialize and invoke wait for the
 * future to settle, let waitForFinished rethrow the host's error and then turn a bare cancellation
 * into a StateError, so a caller gets either an answer or an exception.
 */
#include "app/services/vpn_engine/engine_plugin_client.h"

#include "shared/exceptions/state_error.h"

#include <QCoroSignal>
#include <QFutureWatcher>

namespace orlix {

namespace {

// Waits without reading the result: a cancelled future has none to read.
template <typename T>
QCoro::Task<> settled(QFuture<T> future)
{
    // The watcher reports through the event loop, so the awaiting thread must run one.
    if (future.isFinished())
        co_return;
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
}

} // namespace

EnginePluginClient::EnginePluginClient(std::shared_ptr<platform::EngineChannel> channel) : channel_(std::move(channel))
{
    if (!channel_)
        throw StateError(QStringLiteral("The VPN engine channel is missing."));
}

QCoro::Task<> EnginePluginClient::initialize()
{
    QFuture<void> future = channel_->initialize();
    co_await settled(future);
    future.waitForFinished(); // throws the host's error, if any
    if (future.isCanceled())
        throw StateError(QStringLiteral("The VPN engine's initialisation was abandoned."));
}

QCoro::Task<QVariant> EnginePluginClient::invoke(QString method, QVariant arguments)
{
    // Only the start of the initialisation is required here, not its end.
    if (!channel_->initializationStarted())
        throw StateError(QStringLiteral("The VPN engine plugin is not initialised; cannot call ") + method);
    QFuture<QVariant> future = channel_->invoke(method, arguments);
    co_await settled(future);
    future.waitForFinished();
    // The result is looked for before the cancellation, so an answer delivered before a cancel
    // still counts. A future that ends with neither yields an invalid QVariant, which
    // engineServiceStateOf, for one, reads as stopped.
    if (future.resultCount() > 0)
        co_return future.result();
    if (future.isCanceled())
        throw StateError(QStringLiteral("The VPN engine abandoned the call ") + method);
    co_return QVariant();
}

QMetaObject::Connection EnginePluginClient::listen(platform::EngineStream stream, QObject *context,
                                                   std::function<void(const QVariant &)> listener)
{
    return channel_->listen(stream, context, std::move(listener));
}

} // namespace orlix
