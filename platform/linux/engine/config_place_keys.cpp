/*
 * Walks the configuration depth first and answers with the path of the first key that namesPlace()
 * flags and passesByName() does not let through. On the way down each object carries a Place,
 * worked out by placeOf() or placeOfItems() from its parent's Place and the key it stands under,
 * so that an exception can be tied to where the key stands. A Trail of stack frames records the
 * way, and written() turns it into text once a key is refused.
 */
#include "platform/linux/engine/config_place_keys.h"

#include <QJsonArray>

namespace orlix::platform {

namespace {

// What an object is, as far as the exceptions care.
enum class Place {
    other,
    root,
    experimental,
    cacheFile,
    dns,
    dnsServer,
    route,
    geoDatabase,
    outbound,
    transport,
    rule,
};

// The way down to the current key, kept on the stack and written out only
// for a refusal.
struct Trail {
    const Trail *parent = nullptr;
    QString key;          // empty for a list item
    qsizetype index = -1; // a list item's position
};

// Goes up to the root first and adds its own step on the way back: outbounds, then index 2, then
// tls gives "outbounds[2].tls".
QString written(const Trail *trail)
{
    if (!trail)
        return {};
    QString path = written(trail->parent);
    if (trail->index >= 0)
        return path + QStringLiteral("[%1]").arg(trail->index);
    return path.isEmpty() ? trail->key : path + QLatin1Char('.') + trail->key;
}

bool namesPlace(const QString &key)
{
    static const QStringList names{QStringLiteral("path"),  QStringLiteral("directory"),  QStringLiteral("extra_args"),
                                   QStringLiteral("torrc"), QStringLiteral("masquerade"), QStringLiteral("netns")};
    static const QStringList endings{QStringLiteral("_path"), QStringLiteral("_paths"), QStringLiteral("_directory"),
                                     QStringLiteral("_file"), QStringLiteral("_files")};
    // Folds before comparing, so "Cache_File" is flagged as well; the exceptions compare exactly
    // and do not let it pass.
    const QString folded = key.toCaseFolded();
    if (names.contains(folded))
        return true;
    for (const QString &ending : endings) {
        if (folded.endsWith(ending))
            return true;
    }
    return false;
}

bool typeIsOneOf(const QJsonObject &object, std::initializer_list<const char *> types)
{
    const QString type = object.value(QStringLiteral("type")).toString();
    for (const char *known : types) {
        if (type == QLatin1String(known))
            return true;
    }
    return false;
}

bool passesByName(const QString &key, const QJsonValue &value, const QJsonObject &object, Place place)
{
    if (key == QLatin1String("path")) {
        switch (place) {
        case Place::cacheFile:
        case Place::geoDatabase:
            return true;
        case Place::transport:
            // `object` is the one that holds the path, so this is the transport's own type, not
            // the outbound's.
            return typeIsOneOf(object, {"ws", "http", "httpupgrade"});
        case Place::outbound:
            return typeIsOneOf(object, {"http"});
        case Place::dnsServer:
            return typeIsOneOf(object, {"https", "h3"});
        default:
            return false;
        }
    }
    if (key == QLatin1String("cache_file"))
        return place == Place::experimental;
    if (key == QLatin1String("process_path") || key == QLatin1String("process_path_regex"))
        return place == Place::rule;
    // Flagged for its ending "_path"; as anything but true or false it stays refused.
    if (key == QLatin1String("tcp_multi_path"))
        return value.isBool();
    return false;
}

// What the object under `key` is, seen from the object of `place` that holds it.
Place placeOf(Place place, const QString &key)
{
    // Holds at any depth and so stands in front of the switch, whatever object the transport is
    // in.
    if (key == QLatin1String("transport"))
        return Place::transport;
    switch (place) {
    case Place::root:
        if (key == QLatin1String("experimental"))
            return Place::experimental;
        if (key == QLatin1String("dns"))
            return Place::dns;
        if (key == QLatin1String("route"))
            return Place::route;
        break;
    case Place::experimental:
        if (key == QLatin1String("cache_file"))
            return Place::cacheFile;
        break;
    case Place::route:
        if (key == QLatin1String("geoip") || key == QLatin1String("geosite"))
            return Place::geoDatabase;
        break;
    default:
        break;
    }
    return Place::other;
}

// The place of the items of the list under `key`.
Place placeOfItems(Place place, const QString &key)
{
    // Not tied to a parent: lists of rules under route, under dns or inside another rule all
    // count.
    if (key == QLatin1String("rules"))
        return Place::rule;
    if (place == Place::root && key == QLatin1String("outbounds"))
        return Place::outbound;
    if (place == Place::dns && key == QLatin1String("servers"))
        return Place::dnsServer;
    return Place::other;
}

std::optional<QString> search(const QJsonObject &object, Place place, const Trail *trail);

std::optional<QString> searchValue(const QJsonValue &value, Place place, Place itemPlace, const Trail &here)
{
    if (value.isObject())
        return search(value.toObject(), place, &here);
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray items = value.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Lives on this stack frame, and so does `here` in the caller; the pointers hold because
        // no Trail is kept after the call returns.
        const Trail item{&here, QString(), i};
        // An item that is itself a list gives its own items no Place, so no exception that depends
        // on one applies to them.
        if (auto found = searchValue(items.at(i), itemPlace, Place::other, item))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> search(const QJsonObject &object, Place place, const Trail *trail)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const Trail here{trail, it.key()};
        const QJsonValue value = it.value();
        // The key is judged before its value is entered, so a flagged key is refused even with
        // null under it.
        if (namesPlace(here.key) && !passesByName(here.key, value, object, place))
            return written(&here);
        // Replaced whole by the rewrite: nothing of it reaches the engine.
        if (place == Place::experimental && here.key == QLatin1String("clash_api"))
            continue;
        if (auto found = searchValue(value, placeOf(place, here.key), placeOfItems(place, here.key), here))
            return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> findPlaceKey(const QJsonObject &config)
{
    return search(config, Place::root, nullptr);
}

// Keys that namesPlace() flags need no entry, as it folds case itself. The ones here steer the
// Places, the skipped object and the lookup of the type: with both "type" and "Type" in an object,
// the exceptions would read the first and the engine might take the other.
const QStringList &placeKeysReadExactly()
{
    static const QStringList keys{
        QStringLiteral("type"),    QStringLiteral("experimental"), QStringLiteral("dns"),
        QStringLiteral("servers"), QStringLiteral("route"),        QStringLiteral("geoip"),
        QStringLiteral("geosite"), QStringLiteral("outbounds"),    QStringLiteral("transport"),
        QStringLiteral("rules"),   QStringLiteral("clash_api"),
    };
    return keys;
}

} // namespace orlix::platform
