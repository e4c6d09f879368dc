#include "platform/linux/engine/singbox_config_rewriter.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orlix::platform {

namespace {

SingboxConfigRewriter::Result refused(QString why)
{
    SingboxConfigRewriter::Result result;
    result.refusal = std::move(why);
    return result;
}

} // namespace

bool SingboxConfigRewriter::isLoopbackListen(const QString &address)
{
    if (address == QLatin1String("localhost"))
        return true;
    const QHostAddress host(address);
    return !host.isNull() && host.isLoopback();
}

SingboxConfigRewriter::Result SingboxConfigRewriter::rewrite(const QByteArray &downloaded, const Settings &settings)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(downloaded, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("decode config: json: ") + error.errorString() + QStringLiteral(" at offset ") +
                       QString::number(error.offset));
    if (!document.isObject())
        return refused(QStringLiteral("decode config: json: the configuration is not an object"));
    QJsonObject config = document.object();

    const QJsonValue inboundsValue = config.value(QStringLiteral("inbounds"));
    if (!inboundsValue.isUndefined() && !inboundsValue.isNull() && !inboundsValue.isArray())
        return refused(QStringLiteral("decode config: inbounds is not a list"));
    const QJsonArray inbounds = inboundsValue.toArray();
    for (qsizetype i = 0; i < inbounds.size(); ++i) {
        const QJsonObject inbound = inbounds.at(i).toObject();
        // A TUN inbound listens on nothing; every other one must stay local.
        if (inbound.value(QStringLiteral("type")).toString() == QLatin1String("tun"))
            continue;
        const QJsonValue listen = inbound.value(QStringLiteral("listen"));
        if (!listen.isString() || !isLoopbackListen(listen.toString()))
            return refused(QStringLiteral("config refused: inbound %1 listens off the loopback interface").arg(i));
    }

    Result result;
    const QJsonValue outboundsValue = config.value(QStringLiteral("outbounds"));
    if (!outboundsValue.isUndefined() && !outboundsValue.isNull() && !outboundsValue.isArray())
        return refused(QStringLiteral("decode config: outbounds is not a list"));
    for (const QJsonValue &outbound : outboundsValue.toArray()) {
        const QString tag = outbound.toObject().value(QStringLiteral("tag")).toString();
        if (!tag.isEmpty())
            result.outboundOrder << tag;
    }

    QJsonObject log = config.value(QStringLiteral("log")).toObject();
    log.remove(QStringLiteral("output")); // standard error, which the host keeps in the working folder
    config.insert(QStringLiteral("log"), log);

    QJsonObject experimental = config.value(QStringLiteral("experimental")).toObject();
    experimental.insert(
        QStringLiteral("clash_api"),
        QJsonObject{
            {QStringLiteral("external_controller"), QStringLiteral("127.0.0.1:%1").arg(settings.controllerPort)},
            {QStringLiteral("secret"), QString::fromLatin1(settings.secret)},
            // sing-box allows every origin when none is named.
            {QStringLiteral("access_control_allow_origin"), QJsonArray{QStringLiteral("http://127.0.0.1")}}});
    if (experimental.contains(QStringLiteral("cache_file"))) {
        QJsonObject cache = experimental.value(QStringLiteral("cache_file")).toObject();
        cache.insert(QStringLiteral("path"), settings.workingPath + QStringLiteral("/cache.db"));
        experimental.insert(QStringLiteral("cache_file"), cache);
    }
    config.insert(QStringLiteral("experimental"), experimental);

    result.config = QJsonDocument(config).toJson(QJsonDocument::Indented);
    return result;
}

} // namespace orlix::platform
