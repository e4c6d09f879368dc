#include "fake_engine_config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace orlix::fake_engine {

std::optional<FakeEngineConfig> FakeEngineConfig::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("read config at %1: no such file or directory").arg(path);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("decode config at %1: json: %2").arg(path, parseError.errorString());
        return std::nullopt;
    }
    FakeEngineConfig config;
    config.document = document.object();
    if (!config.document.value(QStringLiteral("outbounds")).isArray()) {
        *error = QStringLiteral("decode config at %1: outbounds: missing").arg(path);
        return std::nullopt;
    }
    const QJsonObject clash =
        config.document.value(QStringLiteral("experimental")).toObject().value(QStringLiteral("clash_api")).toObject();
    const QString controller = clash.value(QStringLiteral("external_controller")).toString();
    const qsizetype colon = controller.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        config.controllerHost = controller.left(colon);
        config.controllerPort = static_cast<quint16>(controller.mid(colon + 1).toUInt());
    }
    config.secret = clash.value(QStringLiteral("secret")).toString();

    const QJsonObject knobs = config.document.value(QStringLiteral("x_fake_engine")).toObject();
    config.startDelayMs = knobs.value(QStringLiteral("start_delay_ms")).toInt();
    if (knobs.contains(QStringLiteral("fail_start")))
        config.failStart = knobs.value(QStringLiteral("fail_start")).toString();
    if (knobs.contains(QStringLiteral("check_error")))
        config.checkError = knobs.value(QStringLiteral("check_error")).toString();
    config.ignoreSigterm = knobs.value(QStringLiteral("ignore_sigterm")).toBool();
    config.trafficIntervalMs = knobs.value(QStringLiteral("traffic_interval_ms")).toInt(1000);
    config.exitAfterMs = knobs.value(QStringLiteral("exit_after_ms")).toInt();
    const QJsonObject delays = knobs.value(QStringLiteral("delays")).toObject();
    for (auto it = delays.begin(); it != delays.end(); ++it)
        config.delays.insert(it.key(), it.value().toInt());
    return config;
}

} // namespace orlix::fake_engine
