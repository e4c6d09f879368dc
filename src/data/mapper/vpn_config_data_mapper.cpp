/*
 * Builds the VPN configuration from a JSON answer, key by key. present treats a missing key and a
 * null alike, textOf turns a value of whatever type into text, and the helpers ending in At add
 * each field's own rules and fallback. toModel checks for an object before calling them, because
 * they look up keys without checking. They share no changing state, so their order is free.
 */
#include "data/mapper/vpn_config_data_mapper.h"

#include "shared/exceptions/error_categories.h"
#include "shared/record/record.h"
#include "shared/utils/strict_decoding.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace orlix {

namespace {

// The result points into object and is valid only while that stays alive and unchanged.
const Json *present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// A present value's text form: texts as they are, numbers and flags as
// written, lists and objects as compact JSON.
QString textOf(const Json &value)
{
    if (value.is_string())
        return jsonString(value);
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                          : QString::number(value.get<qint64>());
    if (value.is_number_float())
        return record::realText(value.get<double>());
    return jsonText(value);
}

QString textAt(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    return value ? textOf(*value) : QString();
}

// Numbers are cut toward zero; texts are read as decimal integers; anything
// else, or a number no integer can hold, is 0.
qint64 integerAt(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return 0;
    // Tested before the integer case, which is true for unsigned numbers too. 9223372036854775808,
    // one past the largest qint64, gives 0.
    if (value->is_number_unsigned()) {
        const quint64 number = value->get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(number);
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double number = std::trunc(value->get<double>());
        // Both bounds lie just inside the qint64 range, since casting a double from beyond it is
        // undefined.
        if (!std::isfinite(number) || number < -9.2e18 || number > 9.2e18)
            return 0;
        return static_cast<qint64>(number);
    }
    // A text must be an integer as a whole: "42.7" gives 0, although the number 42.7 gives 42.
    bool ok = false;
    const qint64 parsed = textOf(*value).toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

// An absent protocol gives singbox, but an unrecognised or empty one gives shadowsocks. Case and
// outer spaces do not count, so " VLESS " is vless.
VpnProtocol protocolAt(const Json &object)
{
    const Json *value = present(object, "protocol");
    if (!value)
        return VpnProtocol::singbox;
    const QString name = textOf(*value).toLower().trimmed();
    if (name == QLatin1String("vless"))
        return VpnProtocol::vless;
    if (name == QLatin1String("singbox") || name == QLatin1String("sing-box"))
        return VpnProtocol::singbox;
    return VpnProtocol::shadowsocks;
}

// A failure in either decoding step gives the same empty text as an absent key.
QString configAt(const Json &object)
{
    const Json *value = present(object, "config");
    if (!value)
        return {};
    const std::optional<QByteArray> bytes = decodeBase64Strict(textOf(*value).toUtf8());
    if (!bytes)
        return {};
    return decodeUtf8Strict(*bytes).value_or(QString());
}

QString connectionStringAt(const Json &object)
{
    QString text = textAt(object, "connection_string");
    // The second spelling is tried even when the first is present but empty. In subUrlAt the first
    // key present wins, empty or not.
    if (text.isEmpty())
        text = textAt(object, "connectionString");
    text = text.trimmed();
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    if (!text.isEmpty())
        text.remove(whiteSpace);
    return text;
}

QString subUrlAt(const Json &object)
{
    for (const char *key : {"sub_url", "subUrl", "sub_link"}) {
        if (const Json *value = present(object, key))
            return textOf(*value).trimmed();
    }
    return {};
}

} // namespace

VpnConfigModel VpnConfigDataMapper::toModel(const Json &answer)
{
    if (!answer.is_object())
        throw TypeError(QStringLiteral("the session start answer is %1, expected an object").arg(jsonTypeName(answer)));
    VpnConfigModel model;
    model.protocol = protocolAt(answer);
    model.config = configAt(answer);
    model.ip = textAt(answer, "ip");
    model.countryCode = textAt(answer, "country_code");
    model.connectionString = connectionStringAt(answer);
    model.subUrl = subUrlAt(answer);
    model.userIp = textAt(answer, "user_ip");
    model.vpnServerId = integerAt(answer, "vpn_server_id");
    model.countryId = integerAt(answer, "country_id");
    return model;
}

} // namespace orlix
