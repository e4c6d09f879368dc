/*
 * Answers engine calls in a run that drives no engine: each reply is a future already finished,
 * made without a process, a file or a look at the arguments.
 */
#include "platform/linux/engine/idle_engine_host.h"

#include "platform/api/engine_error.h"

#include <QPromise>

namespace orlix::platform {

namespace {

constexpr int kStopped = 0;

} // namespace

IdleEngineHost::IdleEngineHost(QObject *parent) : EngineEventHub(parent) {}

QFuture<QVariant> IdleEngineHost::invoke(const QString &method, const QVariant &)
{
    // Initialising would adopt or stop the owner's engine; here it only
    // answers that there is nothing to find.
    if (method == QLatin1String("initialize") || method == QLatin1String("closeAllConnections") ||
        method == QLatin1String("disconnect"))
        return QtFuture::makeReadyFuture(QVariant());
    if (method == QLatin1String("getServiceState"))
        return QtFuture::makeReadyFuture(QVariant(kStopped));
    // The failure travels inside the future, like the other answers, so a caller handles it where
    // it handles results. start comes before the exception and finish after it; without finish a
    // waiter would not be released.
    QPromise<QVariant> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(
        engineError(EngineErrorCode::startFailed, QStringLiteral("this run does not use the engine: ") + method)));
    promise.finish();
    return promise.future();
}

QMetaObject::Connection IdleEngineHost::listen(EngineStream stream, QObject *context,
                                               std::function<void(const QVariant &)> listener)
{
    return connectStream(stream, context, std::move(listener));
}

} // namespace orlix::platform
