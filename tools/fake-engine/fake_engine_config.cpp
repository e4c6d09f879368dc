#include "fake_engine_config.h"

#include "go_style_decode.h"

#include <QFile>
#include <QJsonArray>

#include <unistd.h>

namespace orlix::fake_engine {

namespace {

const QStringList kTopLevelKeys{
    QStringLiteral("$schema"),       QStringLiteral("log"),          QStringLiteral("dns"),
    QStringLiteral("ntp"),           QStringLiteral("certificate"),  QStringLiteral("endpoints"),
    QStringLiteral("inbounds"),      QStringLiteral("outbounds"),    QStringLiteral("route"),
    QStringLiteral("services"),      QStringLiteral("experimental"),
    QStringLiteral("x_fake_engine"), // the fake's own
};

QJsonObject object(const QJsonObject &parent, const char *key)
{
    return option(parent, QLatin1String(key)).toObject();
}

QString text(const QJsonObject &parent, const char *key)
{
    return option(parent, QLatin1String(key)).toString();
}

QJsonValue orNull(const QString &value)
{
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

QJsonObject effectiveValues(const QJsonObject &document)
{
    QJsonArray listens;
    for (const QJsonValue &inbound : option(document, QStringLiteral("inbounds")).toArray()) {
        if (text(inbound.toObject(), "type") != QLatin1String("tun"))
            listens << (text(inbound.toObject(), "listen").isEmpty() ? QStringLiteral("::")
                                                                     : text(inbound.toObject(), "listen"));
    }
    for (const QJsonValue &service : option(document, QStringLiteral("services")).toArray())
        listens << (text(service.toObject(), "listen").isEmpty() ? QStringLiteral("::")
                                                                 : text(service.toObject(), "listen"));
    const QJsonObject experimental = object(document, "experimental");
    const QJsonObject clash = object(experimental, "clash_api");
    const QJsonObject cache = object(experimental, "cache_file");
    const QJsonObject route = object(document, "route");
    return {
        {QStringLiteral("listens"), listens},
        {QStringLiteral("log_output"), orNull(text(object(document, "log"), "output"))},
        {QStringLiteral("external_controller"), orNull(text(clash, "external_controller"))},
        {QStringLiteral("external_ui"), orNull(text(clash, "external_ui"))},
        {QStringLiteral("external_ui_download_url"), orNull(text(clash, "external_ui_download_url"))},
        {QStringLiteral("cache_path"),
         option(cache, QStringLiteral("enabled")).toBool() ? orNull(text(cache, "path")) : QJsonValue()},
        {QStringLiteral("debug_listen"), orNull(text(object(experimental, "debug"), "listen"))},
        {QStringLiteral("v2ray_api_listen"), orNull(text(object(experimental, "v2ray_api"), "listen"))},
        {QStringLiteral("geoip_path"), orNull(text(object(route, "geoip"), "path"))},
    };
}

} // namespace

QJsonValue option(const QJsonObject &object, const QString &key)
{
    if (object.contains(key))
        return object.value(key);
    const QString folded = key.toCaseFolded();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().toCaseFolded() == folded)
            return it.value();
    }
    return {};
}

std::optional<FakeEngineConfig> FakeEngineConfig::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("read config at %1: open %1: no such file or directory").arg(path);
        return std::nullopt;
    }
    QString problem;
    const std::optional<QJsonObject> document = decodeLikeTheEngine(file.readAll(), &problem);
    if (!document) {
        *error = QStringLiteral("decode config at %1: %2").arg(path, problem);
        return std::nullopt;
    }
    FakeEngineConfig config;
    config.document = *document;
    for (auto it = config.document.begin(); it != config.document.end(); ++it) {
        bool known = false;
        for (const QString &key : kTopLevelKeys)
            known = known || key.toCaseFolded() == it.key().toCaseFolded();
        if (!known) {
            *error = QStringLiteral("decode config at %1: json: unknown field \"%2\"").arg(path, it.key());
            return std::nullopt;
        }
    }
    const QJsonValue outbounds = option(config.document, QStringLiteral("outbounds"));
    if (!outbounds.isUndefined() && !outbounds.isNull() && !outbounds.isArray()) {
        *error = QStringLiteral("decode config at %1: outbounds: json: cannot unmarshal into a list").arg(path);
        return std::nullopt;
    }
    const QJsonObject clash = object(object(config.document, "experimental"), "clash_api");
    const QString controller = text(clash, "external_controller");
    const qsizetype colon = controller.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        config.controllerHost = controller.left(colon);
        config.controllerPort = static_cast<quint16>(controller.mid(colon + 1).toUInt());
    }
    config.secret = text(clash, "secret");
    for (const QJsonValue &inbound : option(config.document, QStringLiteral("inbounds")).toArray()) {
        if (text(inbound.toObject(), "type") == QLatin1String("tun"))
            config.tunInbounds << text(inbound.toObject(), "tag");
    }
    config.effective = effectiveValues(config.document);

    const QJsonObject knobs = config.document.value(QStringLiteral("x_fake_engine")).toObject();
    config.startDelayMs = knobs.value(QStringLiteral("start_delay_ms")).toInt();
    if (knobs.contains(QStringLiteral("fail_start")))
        config.failStart = knobs.value(QStringLiteral("fail_start")).toString();
    if (knobs.contains(QStringLiteral("check_error")))
        config.checkError = knobs.value(QStringLiteral("check_error")).toString();
    config.ignoreSigterm = knobs.value(QStringLiteral("ignore_sigterm")).toBool();
    config.closeDelayMs = knobs.value(QStringLiteral("close_delay_ms")).toInt();
    config.trafficIntervalMs = knobs.value(QStringLiteral("traffic_interval_ms")).toInt(1000);
    config.exitAfterMs = knobs.value(QStringLiteral("exit_after_ms")).toInt();
    config.apiBeforeInbounds = knobs.value(QStringLiteral("api_before_inbounds")).toBool();
    config.tunPermitted = knobs.value(QStringLiteral("tun_permitted")).toBool(::geteuid() == 0);
    config.memberLimitMs = knobs.value(QStringLiteral("member_limit_ms")).toInt(15000);
    config.openApi = knobs.value(QStringLiteral("open_api")).toBool();
    config.hangVersion = knobs.value(QStringLiteral("hang_version")).toBool();
    config.logRequests = knobs.value(QStringLiteral("log_requests")).toBool();
    config.logFloodBytes = knobs.value(QStringLiteral("log_flood_bytes")).toInt();
    const QJsonObject delays = knobs.value(QStringLiteral("delays")).toObject();
    for (auto it = delays.begin(); it != delays.end(); ++it)
        config.delays.insert(it.key(), it.value().toInt());
    return config;
}

} // namespace orlix::fake_engine
