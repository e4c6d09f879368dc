/*
 * Turns the control API's proxies object into the list of groups: it picks an order of tags, keeps
 * those of type Selector or URLTest, and looks each member up again in the same object. Nothing is
 * kept between calls. What the reply lacks turns into an empty string, a zero or an empty list,
 * not an error.
 */
#include "platform/linux/engine/clash_groups.h"

#include <QJsonArray>
#include <QVariantMap>

namespace orlix::platform {

namespace {

QVariantMap itemOf(const QString &tag, const QJsonObject &proxies)
{
    const QJsonObject proxy = proxies.value(tag).toObject();
    const QJsonArray history = proxy.value(QStringLiteral("history")).toArray();
    // The last entry of the history gives the time and delay; a member without one gets an empty
    // time and 0, so 0 also means that no test is known.
    const QJsonObject last = history.isEmpty() ? QJsonObject() : history.last().toObject();
    return {{QStringLiteral("tag"), tag},
            {QStringLiteral("type"), proxy.value(QStringLiteral("type")).toString()},
            {QStringLiteral("urlTestTime"), last.value(QStringLiteral("time")).toString()},
            {QStringLiteral("urlTestDelayMs"), last.value(QStringLiteral("delay")).toInteger()}};
}

} // namespace

QVariantList groupsFromClashProxies(const QJsonObject &proxiesReply, const QStringList &outboundOrder)
{
    const QJsonObject proxies = proxiesReply.value(QStringLiteral("proxies")).toObject();
    const QStringList order = outboundOrder.isEmpty() ? proxies.keys() : outboundOrder;
    QVariantList groups;
    for (const QString &tag : order) {
        if (tag == QLatin1String("GLOBAL")) // the API's own, not the configuration's
            continue;
        // A tag of the order that the reply does not have gives an empty object, whose empty type
        // drops it below.
        const QJsonObject proxy = proxies.value(tag).toObject();
        const QString type = proxy.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("Selector") && type != QLatin1String("URLTest"))
            continue;
        QVariantList items;
        for (const QJsonValue &member : proxy.value(QStringLiteral("all")).toArray())
            items << itemOf(member.toString(), proxies);
        groups << QVariantMap{{QStringLiteral("tag"), tag},
                              {QStringLiteral("type"), type.toLower()},
                              {QStringLiteral("selectable"), type == QLatin1String("Selector")},
                              {QStringLiteral("selected"), proxy.value(QStringLiteral("now")).toString()},
                              {QStringLiteral("isExpand"), false},
                              {QStringLiteral("items"), items}};
    }
    return groups;
}

} // namespace orlix::platform
