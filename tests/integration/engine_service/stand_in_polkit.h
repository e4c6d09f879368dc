/*
 * Answers polkit authorization checks on a test's bus, so that a service can be granted, refused,
 * challenged or failed at will. install() claims polkit's object path and name on a connection;
 * from then on a check arrives in handleMessage(), which records who asked for what and replies
 * according to answer. The test sets answer before the call and reads the recorded lists after it.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

namespace orlix::test {

// polkit's authority on the test's bus: CheckAuthorization answers as the
// test says, and remembers whom it was asked about.
class StandInPolkit final : public QDBusVirtualObject {
public:
    enum class Answer {
        granted,
        denied,
        challengeThenGranted, // authentication needed; granted once the user authenticates
        error,
    };

    Answer answer = Answer::granted;
    // The three lists grow together, one entry for each well-formed check, so the same index in
    // each describes one call.
    QStringList subjects;  // "system-bus-name=<name>"
    QList<unsigned> flags; // 1: user interaction allowed
    QStringList actions;

    // The object goes up before the name is claimed, so whoever sees the name appear finds the
    // object there.
    bool install(QDBusConnection bus)
    {
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"), this) &&
               bus.registerService(QStringLiteral("org.freedesktop.PolicyKit1"));
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("CheckAuthorization"))
            return false;
        const QList<QVariant> arguments = message.arguments();
        // Past this check the arguments are known to be a subject, an action, details, flags and a
        // cancellation id, so the fixed indexes below hold.
        if (message.signature() != QLatin1String("(sa{sv})sa{ss}us")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                     message.signature()));
            return true;
        }
        const QDBusArgument subject = arguments.at(0).value<QDBusArgument>();
        QString kind;
        subject.beginStructure();
        subject >> kind;
        QVariantMap details;
        subject >> details;
        subject.endStructure();
        subjects << kind + u'=' + details.value(QStringLiteral("name")).toString();
        actions << arguments.at(1).toString();
        const unsigned flag = arguments.at(3).toUInt();
        flags << flag;

        bool authorized = false;
        bool challenge = false;
        switch (answer) {
        case Answer::granted:
            authorized = true;
            break;
        case Answer::denied:
            break;
        case Answer::challengeThenGranted:
            // Flag 1 gives authorized true and challenge false; flag 0 gives the reverse.
            authorized = flag == 1;
            challenge = !authorized;
            break;
        case Answer::error:
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed"),
                                                     QStringLiteral("the authority failed")));
            return true;
        }
        QDBusArgument result;
        result.beginStructure();
        result << authorized << challenge;
        // The empty map is still opened with its types, because the reply's signature (bba{ss})
        // needs them.
        result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        result.endMap();
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }
};

} // namespace orlix::test
