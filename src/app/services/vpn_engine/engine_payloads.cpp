/*
 * Turns the loosely typed payloads of the engine's state and groups events into typed values.
 * Small field readers check the exact type and fall back to an empty, false or zero value, so a
 * malformed event gives a poorer result instead of an error. outboundListOf picks one group with
 * them, makes an option of each usable item, labels it through resolveProtocolType and sorts the
 * result. No state is kept between calls, so the order of calls does not matter.
 */
#include "app/services/vpn_engine/engine_payloads.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlix {

namespace {

// Tests the stored type because QVariant's own conversions also accept texts, booleans and
// doubles: the text "2" must not read as the state started.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString textField(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool boolField(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QVariantList listField(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// A number truncated toward zero; anything else, and what no int can hold, is 0.
int delayField(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (isInteger(value)) {
        const qlonglong number = value.toLongLong();
        return number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()
                   ? 0
                   : static_cast<int>(number);
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Truncating comes first, so 12.9 becomes 12 and 2147483647.5 still fits. NaN and the
        // infinities are caught by isfinite; the range check matters because casting a double
        // outside int's range is undefined behaviour.
        const double number = std::trunc(value.toDouble());
        return std::isfinite(number) && number >= std::numeric_limits<int>::min() &&
                       number <= std::numeric_limits<int>::max()
                   ? static_cast<int>(number)
                   : 0;
    }
    return 0;
}

QVariantMap mapOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

} // namespace

EngineServiceState engineServiceStateOf(const QVariant &payload)
{
    if (!isInteger(payload))
        return EngineServiceState::stopped;
    switch (payload.toLongLong()) {
    case 1:
        return EngineServiceState::starting;
    case 2:
        return EngineServiceState::started;
    case 3:
        return EngineServiceState::stopping;
    default:
        return EngineServiceState::stopped;
    }
}

OutboundListUpdate outboundListOf(const QVariant &groupsPayload)
{
    OutboundListUpdate update;
    if (groupsPayload.typeId() != QMetaType::QVariantList)
        return update;
    const QVariantList groups = groupsPayload.toList();
    // An entry that is no map becomes an empty map here, which has no "selectable" and is passed
    // over.
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [](const QVariant &value) { return boolField(mapOf(value), "selectable"); });
    if (group == groups.end())
        return update;
    const QVariantMap selector = mapOf(*group);
    // A selectable group without a tag gives an empty text, not a missing value; only the early
    // returns above leave selectorTag unset.
    update.selectorTag = textField(selector, "tag");
    const QString selected = textField(selector, "selected");
    for (const QVariant &value : listField(selector, "items")) {
        if (value.typeId() != QMetaType::QVariantMap)
            continue; // not an outbound at all
        const QVariantMap item = value.toMap();
        const QString tag = textField(item, "tag");
        if (tag == QLatin1String("direct"))
            continue;
        VpnOutboundOption option;
        option.tag = tag;
        option.isAuto = tag == QLatin1String("auto");
        option.protocol = option.isAuto ? QString() : resolveProtocolType(textField(item, "type"), tag);
        option.delayMs = delayField(item, "urlTestDelayMs");
        option.isSelected = tag == selected;
        update.options << option;
    }
    // Delays of 120, 0 and 45 followed by "auto" come out as "auto", 45, 120, 0: without the
    // measured test, 0 would sort as the fastest. The sort is stable, so equal delays keep the
    // engine's order.
    std::stable_sort(update.options.begin(), update.options.end(),
                     [](const VpnOutboundOption &a, const VpnOutboundOption &b) {
                         if (a.isAuto != b.isAuto)
                             return a.isAuto;
                         const bool aMeasured = a.delayMs > 0;
                         const bool bMeasured = b.delayMs > 0;
                         if (aMeasured != bMeasured)
                             return aMeasured;
                         return a.delayMs < b.delayMs;
                     });
    return update;
}

QString resolveProtocolType(const QString &type, const QString &tag)
{
    const QString trimmed = type.trimmed().toLower();
    if (!trimmed.isEmpty())
        return trimmed;
    // "VLESS-nl-1" gives "vless". "-nl" has its dash at position 0 and "Node" has none, so both
    // come back as they are, case included.
    const qsizetype dash = tag.indexOf(QLatin1Char('-'));
    if (dash > 0)
        return tag.left(dash).toLower();
    return tag;
}

} // namespace orlix
