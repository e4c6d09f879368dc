#include "platform/linux/engine/singbox_config_rewriter.h"

#include "platform/linux/engine/config_key_spelling.h"
#include "shared/json/json_limits.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace orlix::platform {

namespace {

using Refusal = std::optional<QString>;

SingboxConfigRewriter::Result refused(QString why)
{
    SingboxConfigRewriter::Result result;
    result.refusal = std::move(why);
    return result;
}

QString refusal(const QString &path, const char *why)
{
    return QStringLiteral("config refused: %1 %2").arg(path, QLatin1String(why));
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A list of objects, or nothing; anything else the engine would refuse too.
Refusal requireListOfObjects(const QJsonObject &parent, const QString &key, const QString &path)
{
    const QJsonValue value = parent.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isArray())
        return QStringLiteral("decode config: %1 is not a list").arg(path);
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            return QStringLiteral("decode config: %1 holds an item that is not an object").arg(path);
    }
    return std::nullopt;
}

// "127.0.0.1:6060", "[::1]:6060": the address part of a listener.
QString hostOf(const QString &hostAndPort)
{
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    QString host = hostAndPort.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host;
}

// A listener: on a loopback address, or not at all. Inbounds and services
// name the address alone; the debug and V2Ray listeners "address:port".
Refusal requireLoopbackListener(const QJsonObject &object, const QString &path, bool required, bool withPort = false)
{
    const QJsonValue listen = object.value(QStringLiteral("listen"));
    if (isAbsent(listen) && !required)
        return std::nullopt;
    const QString address = withPort ? hostOf(listen.toString()) : listen.toString();
    if (!listen.isString() || !SingboxConfigRewriter::isLoopbackListen(address))
        return refusal(path + QStringLiteral(".listen"), "listens off the loopback interface");
    return std::nullopt;
}

Refusal requireHttpsDownload(const QJsonObject &object, const QString &key, const QString &path)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!value.isString() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return refusal(path + QLatin1Char('.') + key, "is not an https download address");
    return std::nullopt;
}

// Relative, and staying inside the working folder the engine runs in.
Refusal requireInsideWorkingFolder(const QJsonObject &object, const QString &key, const QString &path)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    const QString text = value.toString();
    const QString clean = QDir::cleanPath(text);
    if (!value.isString() || text.isEmpty() || QDir::isAbsolutePath(text) || text.startsWith(QLatin1Char('~')) ||
        clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return refusal(path + QLatin1Char('.') + key, "leaves the working folder");
    return std::nullopt;
}

Refusal checkInbounds(const QJsonObject &config)
{
    if (auto wrong = requireListOfObjects(config, QStringLiteral("inbounds"), QStringLiteral("inbounds")))
        return wrong;
    const QJsonArray inbounds = config.value(QStringLiteral("inbounds")).toArray();
    for (qsizetype i = 0; i < inbounds.size(); ++i) {
        const QJsonObject inbound = inbounds.at(i).toObject();
        // A TUN inbound listens on nothing; every other one must stay local.
        if (inbound.value(QStringLiteral("type")).toString() == QLatin1String("tun"))
            continue;
        // Without an address the engine binds 127.0.0.1.
        if (requireLoopbackListener(inbound, QStringLiteral("inbounds[%1]").arg(i), false))
            return QStringLiteral("config refused: inbound %1 listens off the loopback interface").arg(i);
    }
    return std::nullopt;
}

Refusal checkEndpointsAndServices(const QJsonObject &config)
{
    for (const char *key : {"endpoints", "services"}) {
        if (auto wrong = requireListOfObjects(config, QLatin1String(key), QLatin1String(key)))
            return wrong;
    }
    const QJsonArray endpoints = config.value(QStringLiteral("endpoints")).toArray();
    for (qsizetype i = 0; i < endpoints.size(); ++i) {
        // Without a port of its own an endpoint only answers its peer.
        const QJsonValue port = endpoints.at(i).toObject().value(QStringLiteral("listen_port"));
        if (!isAbsent(port) && port.toInteger(-1) != 0)
            return refusal(QStringLiteral("endpoints[%1].listen_port").arg(i), "opens a port on every interface");
    }
    const QJsonArray services = config.value(QStringLiteral("services")).toArray();
    for (qsizetype i = 0; i < services.size(); ++i) {
        if (auto wrong =
                requireLoopbackListener(services.at(i).toObject(), QStringLiteral("services[%1]").arg(i), false))
            return wrong;
    }
    return std::nullopt;
}

Refusal rewriteRoute(QJsonObject &config, const QString &workingPath)
{
    const QJsonValue routeValue = config.value(QStringLiteral("route"));
    if (isAbsent(routeValue))
        return std::nullopt;
    if (!routeValue.isObject())
        return QStringLiteral("decode config: route is not an object");
    QJsonObject route = routeValue.toObject();
    if (auto wrong = requireListOfObjects(route, QStringLiteral("rule_set"), QStringLiteral("route.rule_set")))
        return wrong;
    const QJsonArray ruleSets = route.value(QStringLiteral("rule_set")).toArray();
    for (qsizetype i = 0; i < ruleSets.size(); ++i) {
        const QJsonObject ruleSet = ruleSets.at(i).toObject();
        const QString path = QStringLiteral("route.rule_set[%1]").arg(i);
        if (auto wrong = requireHttpsDownload(ruleSet, QStringLiteral("url"), path))
            return wrong;
        if (auto wrong = requireInsideWorkingFolder(ruleSet, QStringLiteral("path"), path))
            return wrong;
    }
    // The geo databases are downloaded and written: into the working folder only.
    for (const char *database : {"geoip", "geosite"}) {
        const QString key = QLatin1String(database);
        const QJsonValue value = route.value(key);
        if (isAbsent(value))
            continue;
        if (!value.isObject())
            return QStringLiteral("decode config: route.%1 is not an object").arg(key);
        QJsonObject options = value.toObject();
        if (auto wrong = requireHttpsDownload(options, QStringLiteral("download_url"), QStringLiteral("route.") + key))
            return wrong;
        options.insert(QStringLiteral("path"), workingPath + QLatin1Char('/') + key + QStringLiteral(".db"));
        route.insert(key, options);
    }
    config.insert(QStringLiteral("route"), route);
    return std::nullopt;
}

Refusal rewriteExperimental(QJsonObject &config, const SingboxConfigRewriter::Settings &settings)
{
    const QJsonValue value = config.value(QStringLiteral("experimental"));
    if (!isAbsent(value) && !value.isObject())
        return QStringLiteral("decode config: experimental is not an object");
    QJsonObject experimental = value.toObject();
    for (const char *key : {"debug", "v2ray_api"}) {
        const QJsonValue listener = experimental.value(QLatin1String(key));
        if (!isAbsent(listener) && !listener.isObject())
            return QStringLiteral("decode config: experimental.%1 is not an object").arg(QLatin1String(key));
        if (auto wrong = requireLoopbackListener(listener.toObject(),
                                                 QStringLiteral("experimental.") + QLatin1String(key), false, true))
            return wrong;
    }
    const QJsonValue clashValue = experimental.value(QStringLiteral("clash_api"));
    if (!isAbsent(clashValue) && !clashValue.isObject())
        return QStringLiteral("decode config: experimental.clash_api is not an object");
    // Replaced whole: no web UI path, download address or detour survives;
    // the routing mode is the provider's.
    QJsonObject clash{
        {QStringLiteral("external_controller"), QStringLiteral("127.0.0.1:%1").arg(settings.controllerPort)},
        {QStringLiteral("secret"), QString::fromLatin1(settings.secret)},
        // sing-box allows every origin when none is named.
        {QStringLiteral("access_control_allow_origin"), QJsonArray{QStringLiteral("http://127.0.0.1")}}};
    const QJsonValue mode = clashValue.toObject().value(QStringLiteral("default_mode"));
    if (!isAbsent(mode)) {
        if (!mode.isString())
            return QStringLiteral("decode config: experimental.clash_api.default_mode is not a string");
        clash.insert(QStringLiteral("default_mode"), mode);
    }
    experimental.insert(QStringLiteral("clash_api"), clash);
    // Always on, in the working folder: a retry after a slow start keeps the
    // rule sets already downloaded instead of fetching them again.
    const QJsonValue cacheValue = experimental.value(QStringLiteral("cache_file"));
    if (!isAbsent(cacheValue) && !cacheValue.isObject())
        return QStringLiteral("decode config: experimental.cache_file is not an object");
    QJsonObject cache = cacheValue.toObject();
    cache.insert(QStringLiteral("enabled"), true);
    cache.insert(QStringLiteral("path"), settings.workingPath + QStringLiteral("/cache.db"));
    experimental.insert(QStringLiteral("cache_file"), cache);
    config.insert(QStringLiteral("experimental"), experimental);
    return std::nullopt;
}

// Levels below info, by the engine's names for them.
bool isQuieterThanInfo(const QString &level)
{
    static const QStringList quieter{QStringLiteral("warn"), QStringLiteral("warning"), QStringLiteral("error"),
                                     QStringLiteral("fatal"), QStringLiteral("panic")};
    return quieter.contains(level);
}

Refusal rewriteLog(QJsonObject &config, bool needsStartLine)
{
    const QJsonValue value = config.value(QStringLiteral("log"));
    if (!isAbsent(value) && !value.isObject())
        return QStringLiteral("decode config: log is not an object");
    QJsonObject log = value.toObject();
    log.remove(QStringLiteral("output")); // standard error, which the host keeps in the working folder
    if (needsStartLine) {
        // The log file is capped by the host whatever the level.
        log.remove(QStringLiteral("disabled"));
        const QJsonValue level = log.value(QStringLiteral("level"));
        if (!isAbsent(level) && !level.isString())
            return QStringLiteral("decode config: log.level is not a string");
        if (isQuieterThanInfo(level.toString()))
            log.insert(QStringLiteral("level"), QStringLiteral("info"));
    }
    config.insert(QStringLiteral("log"), log);
    return std::nullopt;
}

} // namespace

const QStringList &SingboxConfigRewriter::checkedKeys()
{
    static const QStringList keys{
        QStringLiteral("inbounds"),
        QStringLiteral("outbounds"),
        QStringLiteral("endpoints"),
        QStringLiteral("services"),
        QStringLiteral("type"),
        QStringLiteral("tag"),
        QStringLiteral("listen"),
        QStringLiteral("listen_port"),
        QStringLiteral("log"),
        QStringLiteral("output"),
        QStringLiteral("level"),
        QStringLiteral("disabled"),
        QStringLiteral("route"),
        QStringLiteral("rule_set"),
        QStringLiteral("url"),
        QStringLiteral("path"),
        QStringLiteral("geoip"),
        QStringLiteral("geosite"),
        QStringLiteral("download_url"),
        QStringLiteral("experimental"),
        QStringLiteral("clash_api"),
        QStringLiteral("cache_file"),
        QStringLiteral("debug"),
        QStringLiteral("v2ray_api"),
        QStringLiteral("external_controller"),
        QStringLiteral("secret"),
        QStringLiteral("external_ui"),
        QStringLiteral("external_ui_download_url"),
        QStringLiteral("external_ui_download_detour"),
        QStringLiteral("access_control_allow_origin"),
        QStringLiteral("default_mode"),
        QStringLiteral("enabled"),
    };
    return keys;
}

// A byte-for-byte copy of the state machine the engine reads its
// configuration through, so that we decode the same text it does.
QByteArray SingboxConfigRewriter::withoutComments(const QByteArray &text)
{
    enum class State {
        content,
        escape,
        doubleQuote,
        doubleQuoteEscape,
        singleQuote,
        singleQuoteEscape,
        comment,
        slash,
        multilineComment,
        multilineCommentStar,
    };
    QByteArray out;
    out.reserve(text.size());
    State state = State::content;
    for (const char x : text) {
        switch (state) {
        case State::content:
            if (x == '"') {
                state = State::doubleQuote;
                out += x;
            } else if (x == '\\') {
                state = State::escape;
            } else if (x == '\'') {
                state = State::singleQuote;
                out += x;
            } else if (x == '#') {
                state = State::comment;
            } else if (x == '/') {
                state = State::slash;
            } else {
                out += x;
            }
            break;
        case State::escape:
            out += '\\';
            out += x;
            state = State::content;
            break;
        case State::doubleQuote:
            if (x == '"')
                state = State::content;
            if (x == '\\')
                state = State::doubleQuoteEscape;
            else
                out += x;
            break;
        case State::doubleQuoteEscape:
            out += '\\';
            out += x;
            state = State::doubleQuote;
            break;
        case State::singleQuote:
            if (x == '\'')
                state = State::content;
            if (x == '\\')
                state = State::singleQuoteEscape;
            else
                out += x;
            break;
        case State::singleQuoteEscape:
            out += '\\';
            out += x;
            state = State::singleQuote;
            break;
        case State::comment:
            if (x == '\n') {
                state = State::content;
                out += x;
            }
            break;
        case State::slash:
            if (x == '/') {
                state = State::comment;
            } else if (x == '*') {
                state = State::multilineComment;
            } else {
                // The byte after a lone slash is passed on as it is, whatever it is.
                out += '/';
                out += x;
                state = State::content;
            }
            break;
        case State::multilineComment:
            if (x == '*')
                state = State::multilineCommentStar;
            else if (x == '\n')
                out += x;
            break;
        case State::multilineCommentStar:
            if (x == '/') {
                state = State::content;
            } else if (x == '\n') {
                out += x;
                state = State::multilineComment;
            } else if (x != '*') {
                state = State::multilineComment;
            }
            break;
        }
    }
    if (state == State::slash)
        out += '/';
    return out;
}

bool SingboxConfigRewriter::isLoopbackListen(const QString &address)
{
    if (address == QLatin1String("localhost"))
        return true;
    const QHostAddress host(address);
    return !host.isNull() && host.isLoopback();
}

SingboxConfigRewriter::Result SingboxConfigRewriter::rewrite(const QByteArray &downloaded, const Settings &settings)
{
    if (downloaded.size() > kMaxConfigBytes)
        return refused(QStringLiteral("config refused: the configuration is larger than %1 MiB")
                           .arg(kMaxConfigBytes / (1024 * 1024)));
    const QByteArray text = withoutComments(downloaded);
    if (jsonNestsDeeperThan(text))
        return refused(QStringLiteral("decode config: json: nested deeper than %1 levels").arg(kMaxJsonDepth));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("decode config: json: ") + error.errorString() + QStringLiteral(" at offset ") +
                       QString::number(error.offset));
    if (!document.isObject())
        return refused(QStringLiteral("decode config: json: the configuration is not an object"));
    QJsonObject config = document.object();
    if (const auto misspelled = findMisspelledKey(config, checkedKeys()))
        return refused(QStringLiteral("config refused: %1 is not spelled as the engine's own key").arg(*misspelled));

    for (const auto check : {&checkInbounds, &checkEndpointsAndServices}) {
        if (auto wrong = check(config))
            return refused(*wrong);
    }
    if (auto wrong = requireListOfObjects(config, QStringLiteral("outbounds"), QStringLiteral("outbounds")))
        return refused(*wrong);
    if (auto wrong = rewriteRoute(config, settings.workingPath))
        return refused(*wrong);
    if (auto wrong = rewriteExperimental(config, settings))
        return refused(*wrong);
    if (auto wrong = rewriteLog(config, settings.needsStartLine))
        return refused(*wrong);

    Result result;
    for (const QJsonValue &outbound : config.value(QStringLiteral("outbounds")).toArray()) {
        const QString tag = outbound.toObject().value(QStringLiteral("tag")).toString();
        if (!tag.isEmpty())
            result.outboundOrder << tag;
    }
    result.config = QJsonDocument(config).toJson(QJsonDocument::Indented);
    return result;
}

} // namespace orlix::platform
