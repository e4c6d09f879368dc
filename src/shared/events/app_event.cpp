/*
 * Turns application events into text and into hashes. Both functions branch on which of the three
 * variant cases is held and then walk that case's fields, giving absent optionals a form of their
 * own. The hash takes in the fields that equality compares, so equal events hash alike; a new
 * field has to be added to both walks by hand.
 */
#include "shared/events/app_event.h"

#include <QStringList>

namespace orlix {

namespace {

// An absent value prints as null, so an optional false still shows as false. Bool has its own
// branch because QString::number would print it as 1 or 0, and the choice is made at compile time
// because QString::number does not accept a QString.
template <typename T>
QString optionalText(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return QString::number(*value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Presence is mixed in before the value, so an absent number and a present 0 feed different input.
// The result serves as the seed for the next field.
template <typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}

} // namespace

QString toString(AuthEventType type)
{
    // The enum value is the index, so the names must follow the declaration order: loginFailed is
    // 2 and picks the third name. Only declared values may be passed in.
    static const char *const names[] = {"loginStarted",    "login",        "loginFailed",   "logoutStarted",
                                        "logoutSucceeded", "logoutFailed", "logoutFinished"};
    return QStringLiteral("AuthEventType.") + QLatin1String(names[static_cast<int>(type)]);
}

QString toString(VpnEventType type)
{
    // Eight names for the values 0 to 7; an enumerator inserted in the middle needs its name at
    // the same place, or the later ones shift.
    static const char *const names[] = {"connectStarted",    "connectFinished",    "stageStarted", "stageFinished",
                                        "disconnectStarted", "disconnectFinished", "disconnected", "connectionFault"};
    return QStringLiteral("VpnEventType.") + QLatin1String(names[static_cast<int>(type)]);
}

QString AppEvent::toString() const
{
    // The orlix:: qualification is needed because this member function hides the free toString
    // overloads inside the class.
    if (const auto *event = auth())
        return QStringLiteral("AppEvent.auth(type: ") + orlix::toString(event->type) + QLatin1Char(')');
    if (const auto *event = vpn()) {
        QStringList parts;
        parts << QStringLiteral("type: ") + orlix::toString(event->type)
              << QStringLiteral("attemptId: ") + optionalText(event->attemptId)
              << QStringLiteral("serverId: ") + optionalText(event->serverId)
              << QStringLiteral("auto: ") + optionalText(event->autoServer)
              << QStringLiteral("status: ") + optionalText(event->status)
              << QStringLiteral("durationMs: ") + optionalText(event->durationMs)
              << QStringLiteral("stage: ") + optionalText(event->stage)
              << QStringLiteral("result: ") + optionalText(event->result)
              << QStringLiteral("errorType: ") + optionalText(event->errorType)
              << QStringLiteral("errorKind: ") + optionalText(event->errorKind)
              << QStringLiteral("stack: ") + optionalText(event->stack)
              << QStringLiteral("httpStatus: ") + optionalText(event->httpStatus)
              << QStringLiteral("backendNotified: ") + optionalText(event->backendNotified)
              << QStringLiteral("reconnect: ") + optionalText(event->reconnect)
              << QStringLiteral("failed: ") + boolText(event->failed);
        // Unlike the other optionals, the engine version is left out when absent instead of
        // printing null, and it follows the failed flag.
        if (event->engineVersion)
            parts << QStringLiteral("engineVersion: ") + *event->engineVersion;
        return QStringLiteral("AppEvent.vpn(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The auth and vpn cases have returned by now, so std::get finds the http case here.
    const auto &event = std::get<HttpAppEvent>(value_);
    return QStringLiteral("AppEvent.http(name: ") + event.name + QStringLiteral(", durationMs: ") +
           QString::number(event.durationMs) + QStringLiteral(", status: ") + optionalText(event.status) +
           QStringLiteral(", error: ") + optionalText(event.error) + QLatin1Char(')');
}

size_t qHash(const AppEvent &event, size_t seed)
{
    // The index of the held case goes in first, so the three cases start from different input.
    seed = qHashMulti(seed, event.value().index());
    if (const auto *e = event.auth())
        return qHashMulti(seed, static_cast<int>(e->type));
    if (const auto *e = event.vpn()) {
        seed = qHashMulti(seed, static_cast<int>(e->type));
        seed = hashOptional(e->attemptId, seed);
        seed = hashOptional(e->serverId, seed);
        seed = hashOptional(e->autoServer, seed);
        seed = hashOptional(e->status, seed);
        seed = hashOptional(e->durationMs, seed);
        seed = hashOptional(e->stage, seed);
        seed = hashOptional(e->result, seed);
        seed = hashOptional(e->errorType, seed);
        seed = hashOptional(e->errorKind, seed);
        seed = hashOptional(e->stack, seed);
        seed = hashOptional(e->httpStatus, seed);
        seed = hashOptional(e->backendNotified, seed);
        seed = hashOptional(e->reconnect, seed);
        seed = hashOptional(e->engineVersion, seed);
        return qHashMulti(seed, e->failed);
    }
    const auto &e = *event.http();
    seed = qHashMulti(seed, e.name, e.durationMs);
    seed = hashOptional(e.status, seed);
    return hashOptional(e.error, seed);
}

} // namespace orlix
