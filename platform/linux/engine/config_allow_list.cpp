/*
 * Checks a parsed engine configuration against fixed lists of what may be in it, and answers with
 * the first refusal. Section names come first, then the inbounds, outbounds and endpoints, then
 * the ntp and experimental objects. A check returns an empty Refusal to go on or a text to stop
 * with, and that text passes up unchanged. Keys are looked up by exact spelling, which is why the
 * list of those keys is given out as well.
 */
#include "platform/linux/engine/config_allow_list.h"

#include "platform/linux/engine/config_refusal.h"

#include <QHostAddress>
#include <QSet>

namespace orlix::platform {

using namespace config_refusal;

namespace {

// Ports below this one are the system's own (DNS, HTTP, ...).
constexpr qint64 kFirstUnprivilegedPort = 1024;

const QSet<QString> &sections()
{
    static const QSet<QString> names{
        QStringLiteral("$schema"),   QStringLiteral("log"),      QStringLiteral("dns"),
        QStringLiteral("ntp"),       QStringLiteral("inbounds"), QStringLiteral("outbounds"),
        QStringLiteral("endpoints"), QStringLiteral("route"),    QStringLiteral("experimental"),
    };
    return names;
}

const QSet<QString> &clientOutbounds()
{
    static const QSet<QString> types{
        QStringLiteral("direct"),
        QStringLiteral("block"),
        QStringLiteral("dns"),
        QStringLiteral("selector"),
        QStringLiteral("urltest"),
        QStringLiteral("socks"),
        QStringLiteral("http"),
        QStringLiteral("shadowsocks"),
        QStringLiteral("vmess"),
        QStringLiteral("vless"),
        QStringLiteral("trojan"),
        QStringLiteral("hysteria"),
        QStringLiteral("hysteria2"),
        QStringLiteral("tuic"),
        QStringLiteral("wireguard"),
        QStringLiteral("shadowtls"),
        QStringLiteral("anytls"),
        QStringLiteral("naive"),
        // Its key file is refused with every other path; an inline key is the provider's own.
        QStringLiteral("ssh"),
    };
    return types;
}

// A missing type, or one that is not a string, is in no list, so the callers refuse it. The
// comparison heeds case: "VMess" is not "vmess".
bool hasTypeIn(const QJsonObject &object, const QSet<QString> &types)
{
    const QJsonValue type = object.value(QStringLiteral("type"));
    return type.isString() && types.contains(type.toString());
}

Refusal checkSections(const QJsonObject &config)
{
    // QJsonObject goes through its keys in sorted order, so with several unknown sections the one
    // named is the first by name, not by place in the source text.
    for (auto it = config.begin(); it != config.end(); ++it) {
        if (!sections().contains(it.key()))
            return refusal(it.key(), "is not a section the VPN engine service runs");
    }
    return std::nullopt;
}

// A port for a local proxy: the engine's choice (none or 0) or an unprivileged one.
bool isUnprivilegedPort(const QJsonValue &port)
{
    if (isAbsent(port))
        return true;
    // -1 stands for whatever is not a whole number, so the text "8080" is refused like 80 or
    // 70000, while 1024 and 65535 pass.
    const qint64 number = port.toInteger(-1);
    return number == 0 || (number >= kFirstUnprivilegedPort && number <= 65535);
}

Refusal checkInbound(const QJsonObject &inbound, const QString &path)
{
    static const QSet<QString> localProxies{QStringLiteral("mixed"), QStringLiteral("socks"), QStringLiteral("http")};
    if (hasTypeIn(inbound, {QStringLiteral("tun")}))
        return std::nullopt; // a TUN inbound listens on nothing
    if (!hasTypeIn(inbound, localProxies))
        return refusal(path + QStringLiteral(".type"), "is not an inbound a VPN client needs");
    // Without an address the engine binds 127.0.0.1.
    const QJsonValue listen = inbound.value(QStringLiteral("listen"));
    if (!isAbsent(listen) && (!listen.isString() || !isLoopbackListen(listen.toString())))
        return refusal(path + QStringLiteral(".listen"), "listens off the loopback interface");
    if (!isUnprivilegedPort(inbound.value(QStringLiteral("listen_port"))))
        return refusal(path + QStringLiteral(".listen_port"), "is not an unprivileged port");
    // Even a tls object that switches itself off is refused; only a missing or null one passes.
    if (!isAbsent(inbound.value(QStringLiteral("tls"))))
        return refusal(path + QStringLiteral(".tls"), "would serve TLS");
    return std::nullopt;
}

Refusal checkList(const QJsonObject &config, const char *key,
                  Refusal (*checkItem)(const QJsonObject &, const QString &))
{
    const QString name = QLatin1String(key);
    // Makes sure that each item is an object before the loop; without it toObject() would turn a
    // stray number into an empty object, and the answer would blame its type.
    if (auto wrong = requireListOfObjects(config, name, name))
        return wrong;
    const QJsonArray items = config.value(name).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (auto wrong = checkItem(items.at(i).toObject(), QStringLiteral("%1[%2]").arg(name).arg(i)))
            return wrong;
    }
    return std::nullopt;
}

Refusal checkOutbound(const QJsonObject &outbound, const QString &path)
{
    if (!hasTypeIn(outbound, clientOutbounds()))
        return refusal(path + QStringLiteral(".type"), "is not a client protocol the VPN engine service runs");
    return std::nullopt;
}

Refusal checkEndpoint(const QJsonObject &endpoint, const QString &path)
{
    if (!hasTypeIn(endpoint, {QStringLiteral("wireguard")}))
        return refusal(path + QStringLiteral(".type"), "is not an endpoint the VPN engine service runs");
    // Without a port of its own an endpoint only answers its peer.
    const QJsonValue port = endpoint.value(QStringLiteral("listen_port"));
    // 0 passes like no port at all; 51820 is refused, and so is the text "0", which toInteger()
    // turns into -1.
    if (!isAbsent(port) && port.toInteger(-1) != 0)
        return refusal(path + QStringLiteral(".listen_port"), "opens a port on every interface");
    return std::nullopt;
}

Refusal checkObjectSection(const QJsonObject &config, const char *key)
{
    const QJsonValue value = config.value(QLatin1String(key));
    // Null counts as absent. A wrong kind must stop here, since the callers' toObject() would read
    // it as an empty object and find nothing to refuse.
    if (!isAbsent(value) && !value.isObject())
        return QStringLiteral("decode config: %1 is not an object").arg(QLatin1String(key));
    return std::nullopt;
}

Refusal checkNtp(const QJsonObject &config)
{
    if (auto wrong = checkObjectSection(config, "ntp"))
        return wrong;
    const QJsonValue write = config.value(QStringLiteral("ntp")).toObject().value(QStringLiteral("write_to_system"));
    // Compared with the JSON value false itself, so 0 or "false" is refused too, not only true.
    if (!isAbsent(write) && write != QJsonValue(false))
        return refusal(QStringLiteral("ntp.write_to_system"), "would set the system clock");
    return std::nullopt;
}

Refusal checkExperimental(const QJsonObject &config)
{
    if (auto wrong = checkObjectSection(config, "experimental"))
        return wrong;
    const QJsonObject experimental = config.value(QStringLiteral("experimental")).toObject();
    for (auto it = experimental.begin(); it != experimental.end(); ++it) {
        if (it.key() != QLatin1String("cache_file") && it.key() != QLatin1String("clash_api"))
            return refusal(QStringLiteral("experimental.") + it.key(), "is not run by the VPN engine service");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> findDisallowedPart(const QJsonObject &config)
{
    if (auto wrong = checkSections(config))
        return wrong;
    if (auto wrong = checkList(config, "inbounds", &checkInbound))
        return wrong;
    if (auto wrong = checkList(config, "outbounds", &checkOutbound))
        return wrong;
    if (auto wrong = checkList(config, "endpoints", &checkEndpoint))
        return wrong;
    if (auto wrong = checkNtp(config))
        return wrong;
    return checkExperimental(config);
}

bool isLoopbackListen(const QString &address)
{
    if (address == QLatin1String("localhost"))
        return true;
    const QHostAddress host(address);
    return !host.isNull() && host.isLoopback();
}

const QStringList &allowListKeysReadExactly()
{
    static const QStringList keys{
        QStringLiteral("inbounds"),     QStringLiteral("outbounds"),  QStringLiteral("endpoints"),
        QStringLiteral("type"),         QStringLiteral("listen"),     QStringLiteral("listen_port"),
        QStringLiteral("tls"),          QStringLiteral("ntp"),        QStringLiteral("write_to_system"),
        QStringLiteral("experimental"), QStringLiteral("cache_file"), QStringLiteral("clash_api"),
    };
    return keys;
}

} // namespace orlix::platform
