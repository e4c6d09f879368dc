#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace orlix {

namespace platform {
class MethodChannel;
}

// The push token the runner forwards: the latest in memory and in the
// preference file, announced to whoever registers the device.
class PushTokenService : public QObject {
    Q_OBJECT

public:
    static constexpr auto kTokenKey = "fcm_push_token";
    // Provider tokens are a few hundred characters; anything longer is not one.
    static constexpr int kMaxTokenLength = 4096;

    // The preference "fcm_push_token", read and written by the wiring.
    struct Storage {
        std::function<std::optional<QString>()> read;
        std::function<void(const QString &token)> write;
    };

    explicit PushTokenService(Storage storage, QObject *parent = nullptr);

    // Installs the handler of the runner's channel. The in-process channel
    // has no way back to its caller, so a refused call is logged.
    void init(platform::MethodChannel &channel);
    // One call of the channel: "onPushToken" with a text saves it; other
    // names change nothing. Answers the error text of a refused call.
    std::optional<QString> handleMethodCall(const QString &method, const QVariant &argument);

    void saveToken(const QString &token, bool notifyListeners = true);
    std::optional<QString> getSavedToken() const;
    std::optional<QString> currentToken() const { return currentToken_; }

Q_SIGNALS:
    // Each token saved with notifyListeners.
    void tokenChanges(const QString &token);

private:
    Storage storage_;
    std::optional<QString> currentToken_;
};

} // namespace orlix
