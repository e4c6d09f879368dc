/*
 * Turns a configuration file into the FakeEngineConfig that the rest of the fake obeys. The load
 * step decodes the bytes, rejects shapes the engine would not accept, then derives everything else
 * from the decoded document: controller settings, effective values, refusals and test knobs.
 * Engine options are looked up without regard to case, while knobs are read by their exact names.
 * A file that cannot be decoded yields no configuration and sets the error text. A refused feature
 * still yields a configuration, with refusalFatal filled in, so a caller has to test for that
 * separately.
 */
#include "fake_engine_config.h"

#include "go_style_decode.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace orlix::fake_engine {

namespace {

// Compared under case folding, so "LOG" passes as "log". A key outside this list fails the load,
// so a new top-level section has to be added here before a test can use it.
const QStringList kTopLevelKeys{
    QStringLiteral("$schema"),  QStringLiteral("log"),          QStringLiteral("dns"),
    QStringLiteral("ntp"),      QStringLiteral("certificate"),  QStringLiteral("endpoints"),
    QStringLiteral("inbounds"), QStringLiteral("outbounds"),    QStringLiteral("route"),
    QStringLiteral("services"), QStringLiteral("experimental"),
};

// The test knobs: "$schema" is the one free-text field a configuration may
// carry that the engine ignores and the service passes on.
QJsonObject knobsOf(const QJsonObject &document)
{
    static const QLatin1String prefix("x-fake-engine:");
    const QString text = document.value(QStringLiteral("$schema")).toString();
    if (!text.startsWith(prefix))
        return {};
    // Text after the prefix that is not a JSON object gives an empty object, so a malformed knob
    // string leaves the knobs at their defaults instead of failing the load.
    return QJsonDocument::fromJson(text.mid(prefix.size()).toUtf8()).object();
}

// A missing key or a value of another type gives an empty object, so calls can be chained through
// sections the configuration does not have.
QJsonObject object(const QJsonObject &parent, const char *key)
{
    return option(parent, QLatin1String(key)).toObject();
}

// Gives an empty string for a missing or non-string value, which callers cannot tell from an empty
// string in the file.
QString text(const QJsonObject &parent, const char *key)
{
    return option(parent, QLatin1String(key)).toString();
}

QJsonValue orNull(const QString &value)
{
    // A null keeps its key when put into a QJsonObject, whereas an undefined value would drop it.
    // The report therefore has the same keys for every configuration.
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

// Where a listener binds: without an address, 127.0.0.1, as the engine does.
QString listenOf(const QJsonObject &listener)
{
    const QString address = text(listener, "listen");
    return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

// Builds the object that "run" prints as its "fake effective" line. Null stands for a text that is
// unset or empty.
QJsonObject effectiveValues(const QJsonObject &document)
{
    QJsonArray listens;
    for (const QJsonValue &inbound : option(document, QStringLiteral("inbounds")).toArray()) {
        if (text(inbound.toObject(), "type") != QLatin1String("tun"))
            listens << listenOf(inbound.toObject());
    }
    for (const QJsonValue &service : option(document, QStringLiteral("services")).toArray())
        listens << listenOf(service.toObject());
    const QJsonObject experimental = object(document, "experimental");
    const QJsonObject clash = object(experimental, "clash_api");
    // The path counts only while "enabled" is true; otherwise cache_path is null even when a path
    // is written.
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
        {QStringLiteral("default_mode"), orNull(text(clash, "default_mode"))},
        {QStringLiteral("log_level"), orNull(text(object(document, "log"), "level"))},
        {QStringLiteral("log_disabled"), option(object(document, "log"), QStringLiteral("disabled")).toBool()},
    };
}

// The process's effective capabilities (CapEff in /proc/self/status): what a
// file capability or root gives, and what the kernel asks for a TUN device.
bool hasNetAdminInEffect()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Without a readable status the capability counts as missing, so TUN inbounds fail unless the
    // tun_permitted knob says otherwise.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("CapEff:"))
            continue;
        bool ok = false;
        // The seven characters of "CapEff:" are cut off and the rest is read as hexadecimal
        // without a prefix. 0000000000001000 has bit 12 set and passes; 0000000000000400 has only
        // bit 10 and does not.
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ull << 12)) != 0; // CAP_NET_ADMIN
    }
    return false;
}

// An option written as null counts as not used, the same as one left out.
bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// True as soon as one object in the list carries the key. Items that are not objects act as empty
// ones, and a missing list arrives here as an empty array.
bool anyHas(const QJsonArray &items, const char *key)
{
    for (const QJsonValue &item : items) {
        if (present(option(item.toObject(), QLatin1String(key))))
            return true;
    }
    return false;
}

// A deprecated feature as the engine lists it, and whether a configuration uses it.
struct Deprecation {
    const char *description;
    // Both numbers are minors of the 1.x series: 11 and 13 mean deprecated in 1.11 and removed in
    // 1.13.
    int deprecatedMinor;
    int removedMinor;
    // The tail of the environment variable's name; refuseDeprecated puts ENABLE_DEPRECATED_ before
    // it.
    const char *envName;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    bool (*used)(const QJsonObject &document);
};

// Kept in order of removal, because refuseDeprecated stops at the first entry that refuses. A
// feature already removed is thus reported before one that is only about to go.
const Deprecation kDeprecations[] = {
    {"geoip database", 8, 12, "GEOIP",
     [](const QJsonObject &d) {
         const QJsonObject route = object(d, "route");
         return present(option(route, QStringLiteral("geoip"))) ||
                anyHas(option(route, QStringLiteral("rules")).toArray(), "geoip");
     }},
    {"legacy tun address fields", 10, 12, "TUN_ADDRESS_X",
     [](const QJsonObject &d) { return anyHas(option(d, QStringLiteral("inbounds")).toArray(), "inet4_address"); }},
    {"legacy special outbounds", 11, 13, "SPECIAL_OUTBOUNDS",
     [](const QJsonObject &d) {
         for (const QJsonValue &outbound : option(d, QStringLiteral("outbounds")).toArray()) {
             const QString type = text(outbound.toObject(), "type");
             if (type == QLatin1String("dns") || type == QLatin1String("block"))
                 return true;
         }
         return false;
     }},
    {"legacy DNS servers", 12, 14, "LEGACY_DNS_SERVERS",
     [](const QJsonObject &d) {
         return anyHas(option(object(d, "dns"), QStringLiteral("servers")).toArray(), "address");
     }},
    {"missing `route.default_domain_resolver` or `domain_resolver` in dial fields", 12, 14, "MISSING_DOMAIN_RESOLVER",
     [](const QJsonObject &d) {
         // One DNS server leaves no choice of resolver, so the feature counts as used only from
         // two servers on, and only without a route default.
         return option(object(d, "dns"), QStringLiteral("servers")).toArray().size() > 1 &&
                !present(option(object(d, "route"), QStringLiteral("default_domain_resolver")));
     }},
    {"legacy domain strategy options", 12, 14, "LEGACY_DOMAIN_STRATEGY_OPTIONS",
     [](const QJsonObject &d) {
         return anyHas(option(d, QStringLiteral("outbounds")).toArray(), "domain_strategy") ||
                anyHas(option(d, QStringLiteral("inbounds")).toArray(), "domain_strategy");
     }},
};

// Since 1.11 a deprecated feature whose removal is the next minor release
// (or this one, before it is gone) stops the engine unless its
// ENABLE_DEPRECATED_ variable is set; once removed, the option is unknown.
void refuseDeprecated(FakeEngineConfig &config, const FakeEngineBuild &build, const QString &path)
{
    const int minor = build.minor();
    for (const Deprecation &feature : kDeprecations) {
        if (!feature.used(config.document))
            continue;
        // From the removing release on, the environment variable no longer helps. Only the fatal
        // line is set, so no separate error line is printed.
        if (minor >= feature.removedMinor) {
            config.refusalFatal = QStringLiteral("decode config at %1: %2 was removed in sing-box 1.%3.0")
                                      .arg(path, QLatin1String(feature.description))
                                      .arg(feature.removedMinor);
            return;
        }
        // Played as 1.12, a feature removed in 1.13 is one release away and goes on to the
        // variable check, while one removed in 1.14 is two away and passes. Before 1.11 nothing is
        // refused for being deprecated.
        if (minor < 11 || feature.removedMinor - minor > 1)
            continue;
        const QString variable = QStringLiteral("ENABLE_DEPRECATED_") + QLatin1String(feature.envName);
        // Only the exact value "true" lifts the refusal; "1" does not. The loop then goes on,
        // since a later entry may still refuse.
        if (qEnvironmentVariable(variable.toLatin1().constData()) == QLatin1String("true"))
            continue;
        config.refusalError = QStringLiteral("%1 is deprecated in sing-box 1.%2.0 and will be removed in sing-box "
                                             "1.%3.0, checkout documentation for migration: "
                                             "https://sing-box.sagernet.org/migration/")
                                  .arg(QLatin1String(feature.description))
                                  .arg(feature.deprecatedMinor)
                                  .arg(feature.removedMinor);
        config.refusalFatal =
            QStringLiteral("to continuing using this feature, set environment variable %1=true").arg(variable);
        return;
    }
}

} // namespace

QJsonValue option(const QJsonObject &object, const QString &key)
{
    // The exact spelling wins without a scan. The decoder has already merged spellings that differ
    // in case, so in a decoded document the scan below has at most one match.
    if (object.contains(key))
        return object.value(key);
    const QString folded = key.toCaseFolded();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().toCaseFolded() == folded)
            return it.value();
    }
    // This is a JSON null, not an undefined value, so a missing key and one written as null look
    // alike to callers.
    return {};
}

std::optional<FakeEngineConfig> FakeEngineConfig::load(const QString &path, const FakeEngineBuild &build,
                                                       QString *error)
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
    // Only top-level names are checked here; unknown keys deeper in the document are not reported,
    // apart from the origin list below.
    for (auto it = config.document.begin(); it != config.document.end(); ++it) {
        bool known = false;
        for (const QString &key : kTopLevelKeys)
            known = known || key.toCaseFolded() == it.key().toCaseFolded();
        if (!known) {
            *error = QStringLiteral("decode config at %1: json: unknown field \"%2\"").arg(path, it.key());
            return std::nullopt;
        }
    }
    // A missing or null list is accepted as having no outbounds; any other type is a decoding
    // error.
    const QJsonValue outbounds = option(config.document, QStringLiteral("outbounds"));
    if (!outbounds.isUndefined() && !outbounds.isNull() && !outbounds.isArray()) {
        *error = QStringLiteral("decode config at %1: outbounds: json: cannot unmarshal into a list").arg(path);
        return std::nullopt;
    }
    // Kept as a value beside the object made from it, because the build check further down needs
    // to know whether the section was really written as an object.
    const QJsonValue clashValue = option(object(config.document, "experimental"), QStringLiteral("clash_api"));
    const QJsonObject clash = clashValue.toObject();
    // 1.10 added the origin list; an older engine knows no such option.
    if (!build.atLeast(10) && present(option(clash, QStringLiteral("access_control_allow_origin")))) {
        *error = QStringLiteral("decode config at %1: experimental.clash_api: json: unknown field "
                                "\"access_control_allow_origin\"")
                     .arg(path);
        return std::nullopt;
    }
    const QString controller = text(clash, "external_controller");
    // The last colon splits host from port, so an IPv6 host keeps its own colons: "[::1]:9090"
    // gives "[::1]" and 9090.
    const qsizetype colon = controller.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        config.controllerHost = controller.left(colon);
        config.controllerPort = static_cast<quint16>(controller.mid(colon + 1).toUInt());
    }
    config.secret = text(clash, "secret");
    // The tags are kept in file order, as the start failure names the first one.
    for (const QJsonValue &inbound : option(config.document, QStringLiteral("inbounds")).toArray()) {
        if (text(inbound.toObject(), "type") == QLatin1String("tun"))
            config.tunInbounds << text(inbound.toObject(), "tag");
    }
    config.effective = effectiveValues(config.document);
    refuseDeprecated(config, build, path);
    // A deprecation refusal found before this one stands. The API section matters only if it is an
    // object and the build lacks the with_clash_api tag.
    if (config.refusalFatal.isEmpty() && clashValue.isObject() && !build.hasClashApi())
        config.refusalFatal = QStringLiteral(
            "create service: clash api is not included in this build, rebuild with -tags with_clash_api");
    const QString level = text(object(config.document, "log"), "level");
    // The empty entry stands for a configuration that sets no level, which logs at info or more.
    // Levels such as "warn" hide the start line.
    static const QStringList verbose{QString(), QStringLiteral("trace"), QStringLiteral("debug"),
                                     QStringLiteral("info")};
    config.writesInfo =
        verbose.contains(level) && !option(object(config.document, "log"), QStringLiteral("disabled")).toBool();

    const QJsonObject knobs = knobsOf(config.document);
    // A knob that is absent or not a whole number takes the default given to toInt, and 0 where
    // none is given.
    config.startDelayMs = knobs.value(QStringLiteral("start_delay_ms")).toInt();
    // The key's presence decides, not its text: a "fail_start" of "" still makes the start fail,
    // with an empty message. The same goes for check_error and tun_failure.
    if (knobs.contains(QStringLiteral("fail_start")))
        config.failStart = knobs.value(QStringLiteral("fail_start")).toString();
    if (knobs.contains(QStringLiteral("check_error")))
        config.checkError = knobs.value(QStringLiteral("check_error")).toString();
    config.ignoreSigterm = knobs.value(QStringLiteral("ignore_sigterm")).toBool();
    config.closeDelayMs = knobs.value(QStringLiteral("close_delay_ms")).toInt();
    config.closeLimitMs = knobs.value(QStringLiteral("close_limit_ms")).toInt(10000);
    config.trafficIntervalMs = knobs.value(QStringLiteral("traffic_interval_ms")).toInt(1000);
    config.exitAfterMs = knobs.value(QStringLiteral("exit_after_ms")).toInt();
    // The default follows the version played: 1.10 and older open the API first, 1.11 and later
    // start the inbounds first. The knob overrides either.
    config.apiBeforeInbounds = knobs.value(QStringLiteral("api_before_inbounds")).toBool(!build.atLeast(11));
    // By default the real process decides, so the same configuration can start under root and fail
    // for an ordinary user. Tests that need one outcome set the knob.
    config.tunPermitted = knobs.value(QStringLiteral("tun_permitted")).toBool(hasNetAdminInEffect());
    if (knobs.contains(QStringLiteral("tun_failure")))
        config.tunFailure = knobs.value(QStringLiteral("tun_failure")).toString();
    config.memberLimitMs = knobs.value(QStringLiteral("member_limit_ms")).toInt(15000);
    config.openApi = knobs.value(QStringLiteral("open_api")).toBool();
    config.hangVersion = knobs.value(QStringLiteral("hang_version")).toBool();
    config.logRequests = knobs.value(QStringLiteral("log_requests")).toBool();
    config.logFloodBytes = knobs.value(QStringLiteral("log_flood_bytes")).toInt();
    // Maps a tag to its delay in milliseconds; a value that is not a whole number is stored as 0.
    const QJsonObject delays = knobs.value(QStringLiteral("delays")).toObject();
    for (auto it = delays.begin(); it != delays.end(); ++it)
        config.delays.insert(it.key(), it.value().toInt());
    return config;
}

} // namespace orlix::fake_engine
