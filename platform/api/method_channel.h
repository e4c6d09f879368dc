#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace orlix::platform {

// A named channel from the runner to the application code. The runner only
// calls; the application installs the one handler. A call made while no
// handler is installed is dropped.
class MethodChannel {
public:
    static constexpr const char *kPluginId = "orlix.method_channel";
    static constexpr const char *kVpnChannelName = "com.orlixvpn.app/vpn";
    static constexpr const char *kOnPushToken = "onPushToken";

    using Handler = std::function<void(const QString &method, const QVariant &argument)>;

    virtual ~MethodChannel() = default;
    virtual QString name() const = 0;
    virtual void setMethodCallHandler(Handler handler) = 0;
    // Delivered later on the event loop, never inside the caller.
    virtual void invokeMethod(const QString &method, const QVariant &argument) = 0;
};

} // namespace orlix::platform
