#pragma once

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orlix::platform {

// The four event streams of the engine.
enum class EngineStream { state, traffic, alerts, groups };

// The channel to the VPN engine: method calls answered through futures, and
// four broadcast event streams. Payloads are loosely typed on purpose: the
// caller decodes them and owns the rules for malformed values.
//
// Calls: "initialize", "getServiceState", "requestVPNPermission",
// "checkConfig", "connect", "disconnect", "closeAllConnections", "urlTest",
// "selectOutbound". A refused call fails its future with a PlatformError.
//
// Events are always delivered queued: a listener never runs inside invoke() or
// inside the host's own handling of a call.
class EngineChannel {
public:
    static constexpr const char *kPluginId = "orlix.engine";
    // The channel's name; the engine's folders are named after it.
    static constexpr const char *kChannelName = "orlix_vpn";
    static constexpr int kCommandServerPort = 10086;

    virtual ~EngineChannel() = default;

    virtual QFuture<QVariant> invoke(const QString &method, const QVariant &arguments = {}) = 0;

    // Subscribes `listener` to one stream until `context` is destroyed or the
    // returned connection is disconnected. Every listener sees every event
    // emitted while it is subscribed, in order; nothing is replayed.
    virtual QMetaObject::Connection listen(EngineStream stream, QObject *context,
                                           std::function<void(const QVariant &)> listener) = 0;

    // The engine's one-time initialisation: the first call sends "initialize"
    // with the given folders (the standard ones when none are given); every
    // later call answers the same future, whatever it is given.
    QFuture<void> initialize(const std::optional<QVariantMap> &arguments = std::nullopt)
    {
        if (!initialization_) {
            initialization_ =
                invoke(QStringLiteral("initialize"), arguments ? *arguments : defaultInitializeArguments())
                    .then([](const QVariant &) {});
        }
        return *initialization_;
    }

    bool initializationStarted() const { return initialization_.has_value(); }

    // The engine's folders (its configuration, control secret and state)
    // live in the user's runtime folder: private (0700), in memory, and
    // emptied at logout, where no cache cleaner reaches. Without one, the
    // state folder of the XDG base directories keeps them.
    static QString engineBasePath()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QString root;
        if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
            root = runtime;
        } else {
            root = qEnvironmentVariable("XDG_STATE_HOME");
            if (!QDir::isAbsolutePath(root))
                root = QDir::homePath() + QStringLiteral("/.local/state");
        }
        return root + QStringLiteral("/orlixvpn/") + QLatin1String(kChannelName) + QStringLiteral("_engine");
    }

    // Where earlier versions kept the engine's folders: an engine they left
    // running is still found there once.
    static QString formerEngineBasePath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') +
               QLatin1String(kChannelName) + QStringLiteral("_engine");
    }

    static QVariantMap defaultInitializeArguments()
    {
        const QString basePath = engineBasePath();
        return {
            {QStringLiteral("basePath"), basePath},
            {QStringLiteral("workingPath"), basePath + QStringLiteral("/working")},
            {QStringLiteral("tempPath"), QDir::tempPath()},
            {QStringLiteral("commandServerPort"), kCommandServerPort},
            {QStringLiteral("commandServerSecret"), QString()},
            {QStringLiteral("formerWorkingPath"), formerEngineBasePath() + QStringLiteral("/working")},
        };
    }

private:
    std::optional<QFuture<void>> initialization_;
};

} // namespace orlix::platform
