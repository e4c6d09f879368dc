#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <optional>
#include <variant>

namespace orlix {

// The positions matter: client diagnostics map events by position.
enum class AuthEventType {
    loginStarted,
    login,
    loginFailed,
    logoutStarted,
    logoutSucceeded,
    logoutFailed,
    logoutFinished
};

enum class VpnEventType {
    connectStarted,
    connectFinished,
    stageStarted,
    stageFinished,
    disconnectStarted,
    disconnectFinished,
    disconnected,
    connectionFault,
};

QString toString(AuthEventType type); // "AuthEventType.login"
QString toString(VpnEventType type);  // "VpnEventType.connectStarted"

struct AuthAppEvent {
    AuthEventType type = AuthEventType::loginStarted;

    bool operator==(const AuthAppEvent &) const = default;
};

// Fields in declaration order; the order also governs the hash and the text form.
struct VpnAppEvent {
    VpnEventType type = VpnEventType::connectStarted;
    std::optional<qint64> attemptId;
    std::optional<qint64> serverId; // absent for the automatic server and for none
    std::optional<bool> autoServer; // "auto" on the wire and in the text form
    std::optional<QString> status;
    std::optional<qint64> durationMs;
    std::optional<QString> stage;
    std::optional<QString> result;
    std::optional<QString> errorType;
    std::optional<QString> errorKind;
    std::optional<QString> stack;
    std::optional<qint64> httpStatus;
    std::optional<bool> backendNotified;
    std::optional<bool> reconnect;
    std::optional<QString> engineVersion; // the engine's own version, on the engine's stages
    bool failed = false;

    bool operator==(const VpnAppEvent &) const = default;
};

struct HttpAppEvent {
    QString name;
    qint64 durationMs = 0;
    std::optional<qint64> status;
    std::optional<QString> error;

    bool operator==(const HttpAppEvent &) const = default;
};

// One event of the application bus: exactly one of the three cases.
class AppEvent {
public:
    using Value = std::variant<AuthAppEvent, VpnAppEvent, HttpAppEvent>;

    AppEvent() = default;
    AppEvent(AuthAppEvent event) : value_(std::move(event)) {}
    AppEvent(VpnAppEvent event) : value_(std::move(event)) {}
    AppEvent(HttpAppEvent event) : value_(std::move(event)) {}

    const Value &value() const { return value_; }
    const AuthAppEvent *auth() const { return std::get_if<AuthAppEvent>(&value_); }
    const VpnAppEvent *vpn() const { return std::get_if<VpnAppEvent>(&value_); }
    const HttpAppEvent *http() const { return std::get_if<HttpAppEvent>(&value_); }

    // "AppEvent.auth(type: AuthEventType.login)", "AppEvent.vpn(type: …, attemptId: null, …)",
    // "AppEvent.http(name: …, durationMs: …, status: …, error: …)".
    QString toString() const;

    bool operator==(const AppEvent &) const = default;

private:
    Value value_;
};

size_t qHash(const AppEvent &event, size_t seed = 0);

} // namespace orlix

Q_DECLARE_METATYPE(orlix::AppEvent)
