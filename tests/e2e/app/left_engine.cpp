/*
 * Starts an engine through a process host, brings it to the running state, then lets go of it and
 * hands back its process id. The host is driven in a fixed order: initialize, connect, wait for
 * the state, read the id, release. A stage that fails adds a test failure and answers 0.
 */
#include "e2e/app/left_engine.h"

#include "platform/linux/engine/process_engine_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orlix::test {

namespace {

// Waits, turning the event loop, for a host's answer; false for a failure.
bool finishes(QFuture<QVariant> future)
{
    QDeadlineTimer deadline(30000);
    // The loop is turned here because the answer may need this thread's events; simply blocking on
    // the future could then wait forever.
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!future.isFinished()) {
        ADD_FAILURE() << "the engine host did not answer";
        return false;
    }
    try {
        // The future has finished, so this does not block; it rethrows a stored exception, which
        // becomes a test failure below.
        future.waitForFinished();
    } catch (const std::exception &error) {
        ADD_FAILURE() << error.what();
        return false;
    }
    return true;
}

} // namespace

qint64 leaveEngineRunning(const QString &engineBinary, const QString &runtimePath)
{
    platform::ProcessEngineHostOptions options;
    options.binaryPath = engineBinary;
    platform::ProcessEngineHost host(options);
    const QString base = runtimePath + QStringLiteral("/orlixvpn/orlix_vpn_engine");
    if (!finishes(host.invoke(QStringLiteral("initialize"),
                              QVariantMap{{QStringLiteral("basePath"), base},
                                          {QStringLiteral("workingPath"), base + QStringLiteral("/working")}})))
        return 0;
    const QJsonObject config{
        {QStringLiteral("inbounds"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("mixed")},
                                                            {QStringLiteral("tag"), QStringLiteral("in")},
                                                            {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
                                                            {QStringLiteral("listen_port"), 2080}}}},
        {QStringLiteral("outbounds"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("direct")},
                                                             {QStringLiteral("tag"), QStringLiteral("direct")}}}}};
    if (!finishes(
            host.invoke(QStringLiteral("connect"),
                        QVariantMap{{QStringLiteral("config"), QString::fromUtf8(QJsonDocument(config).toJson())}})))
        return 0;
    QDeadlineTimer started(15000);
    // An answered connect is not taken as a running engine: the state is polled for up to 15 s
    // until it reads 2.
    while (host.serviceState() != 2 && !started.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (host.serviceState() != 2) {
        ADD_FAILURE() << "the engine did not start";
        return 0;
    }
    // Taken before the release, while the host still holds the engine.
    const qint64 pid = host.enginePid();
    host.abandonEngineForTesting();
    return pid;
}

} // namespace orlix::test
