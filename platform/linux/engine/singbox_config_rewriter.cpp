/*
 * Turns a downloaded sing-box configuration into the one the local engine is run with, or into a
 * refusal that says why. rewrite limits the size, strips comments, parses, and then checks key
 * spelling, disallowed parts and keys that name files or programs. Only after that do the route,
 * experimental and log steps edit the decoded object in place, pointing written files into the
 * working folder and the controller at loopback. Each step returns an empty Refusal to go on, and
 * the first one with text ends the whole rewrite. The checks must precede the edits, since the
 * edits look keys up by exact name and add paths of their own.
 */
#include "platform/linux/engine/singbox_config_rewriter.h"

#include "platform/linux/engine/config_allow_list.h"
#include "platform/linux/engine/config_key_spelling.h"
#include "platform/linux/engine/config_place_keys.h"
#include "platform/linux/engine/config_refusal.h"
#include "shared/json/json_limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace orlix::platform {

namespace {

using namespace config_refusal;

// Only the refusal is filled in, so no partly rewritten configuration leaves with it.
SingboxConfigRewriter::Result refused(QString why)
{
    SingboxConfigRewriter::Result result;
    result.refusal = std::move(why);
    return result;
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

Refusal rewriteRoute(QJsonObject &config, const QString &workingPath)
{
    const QJsonValue routeValue = config.value(QStringLiteral("route"));
    if (isAbsent(routeValue))
        return std::nullopt;
    if (!routeValue.isObject())
        return QStringLiteral("decode config: route is not an object");
    // This is a copy, as Qt's JSON objects are values: edits to it reach config only through the
    // insert at the end, and a refusal on the way leaves config as it was.
    QJsonObject route = routeValue.toObject();
    // The loop below relies on this check: toObject would turn an entry of another kind into an
    // empty object, which would pass as having no url.
    if (auto wrong = requireListOfObjects(route, QStringLiteral("rule_set"), QStringLiteral("route.rule_set")))
        return wrong;
    const QJsonArray ruleSets = route.value(QStringLiteral("rule_set")).toArray();
    for (qsizetype i = 0; i < ruleSets.size(); ++i) {
        const QJsonObject ruleSet = ruleSets.at(i).toObject();
        const QString path = QStringLiteral("route.rule_set[%1]").arg(i);
        if (auto wrong = requireHttpsDownload(ruleSet, QStringLiteral("url"), path))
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
        // Replaces any path already given. For the key geoip and the working folder /w the result
        // is /w/geoip.db. A database the configuration does not mention is not added.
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
    // An absent section becomes an empty object here, so the controller and cache settings are
    // written for every configuration that is accepted.
    QJsonObject experimental = value.toObject();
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
    // The one value carried over from the provider's clash_api. It must be a string, as it is
    // copied without further change.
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
    // Unlike clash_api, the cache options are edited rather than replaced: other keys in them
    // stay, while enabled and path are overwritten.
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
    // An absent level reads as an empty string, which is not in the list, so it is left for the
    // engine to decide.
    return quieter.contains(level);
}

Refusal rewriteLog(QJsonObject &config, bool needsStartLine)
{
    const QJsonValue value = config.value(QStringLiteral("log"));
    if (!isAbsent(value) && !value.isObject())
        return QStringLiteral("decode config: log is not an object");
    QJsonObject log = value.toObject();
    log.remove(QStringLiteral("output")); // standard error, which the host keeps in the working folder
    // The start line has to reach the log, so logging may not be disabled and the level may not be
    // above info: "error" becomes "info", while "debug" stays. Without the flag both settings are
    // left as they are, unchecked.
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

// Lists the keys whose spelling rewrite insists on. Lookups in QJsonObject match exactly, so a
// variant spelling would slip past the checks and edits here. A key that this code starts to read
// or write belongs in the list. It is built once, on first use, and joins the keys of the allow
// list and of the place check.
const QStringList &SingboxConfigRewriter::checkedKeys()
{
    static const QStringList keys = [] {
        QStringList own{
            QStringLiteral("tag"),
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
            QStringLiteral("external_controller"),
            QStringLiteral("secret"),
            QStringLiteral("external_ui"),
            QStringLiteral("external_ui_download_url"),
            QStringLiteral("external_ui_download_detour"),
            QStringLiteral("access_control_allow_origin"),
            QStringLiteral("default_mode"),
            QStringLiteral("enabled"),
        };
        own << allowListKeysReadExactly() << placeKeysReadExactly();
        own.removeDuplicates();
        return own;
    }();
    return keys;
}

namespace {

// A byte-for-byte copy of the state machine the engine reads its
// configuration through, so that we decode the same text it does. What it
// passes on is always a subsequence of the text, in order.
template <typename Pass>
void filterComments(const QByteArray &text, Pass pass)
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
    State state = State::content;
    for (const char x : text) {
        switch (state) {
        case State::content:
            if (x == '"') {
                state = State::doubleQuote;
                pass(x);
            } else if (x == '\\') {
                state = State::escape;
            } else if (x == '\'') {
                state = State::singleQuote;
                pass(x);
            } else if (x == '#') {
                state = State::comment;
            } else if (x == '/') {
                state = State::slash;
            } else {
                pass(x);
            }
            break;
        case State::escape:
            // The byte after a backslash is passed without being looked at, so an escaped quote
            // opens no string and an escaped # starts no comment.
            pass('\\');
            pass(x);
            state = State::content;
            break;
        case State::doubleQuote:
            if (x == '"')
                state = State::content;
            if (x == '\\')
                state = State::doubleQuoteEscape;
            else
                pass(x);
            break;
        case State::doubleQuoteEscape:
            // Returns to the string whatever the byte was, so an escaped quote does not close it.
            pass('\\');
            pass(x);
            state = State::doubleQuote;
            break;
        case State::singleQuote:
            // Single-quoted text shields comment marks in the same way, although JSON has no such
            // strings and the parser refuses them afterwards.
            if (x == '\'')
                state = State::content;
            if (x == '\\')
                state = State::singleQuoteEscape;
            else
                pass(x);
            break;
        case State::singleQuoteEscape:
            pass('\\');
            pass(x);
            state = State::singleQuote;
            break;
        case State::comment:
            // The newline ends the comment and is itself kept, so what follows stays on its own
            // line.
            if (x == '\n') {
                state = State::content;
                pass(x);
            }
            break;
        case State::slash:
            if (x == '/') {
                state = State::comment;
            } else if (x == '*') {
                state = State::multilineComment;
            } else {
                // The byte after a lone slash is passed on as it is, whatever it is.
                pass('/');
                pass(x);
                state = State::content;
            }
            break;
        case State::multilineComment:
            if (x == '*')
                state = State::multilineCommentStar;
            else if (x == '\n')
                pass(x);
            break;
        case State::multilineCommentStar:
            if (x == '/') {
                state = State::content;
            } else if (x == '\n') {
                pass(x);
                state = State::multilineComment;
            } else if (x != '*') {
                state = State::multilineComment;
            }
            break;
        }
    }
    // The text may end while a slash is still held back, and it is passed on here. A backslash
    // held at the very end is not.
    if (state == State::slash)
        pass('/');
}

} // namespace

QByteArray SingboxConfigRewriter::withoutComments(const QByteArray &text)
{
    // Most configurations carry no comment: then the text itself is passed
    // on, shared, rather than a copy of up to its full size.
    qsizetype kept = 0;
    // The first pass only counts. As the output is a subsequence of the text, an equal length
    // means that the two are identical.
    filterComments(text, [&kept](char) { ++kept; });
    if (kept == text.size())
        return text;
    QByteArray out;
    // The count is exact, so the second pass fills the buffer without growing it. Both passes must
    // therefore make the same decisions.
    out.reserve(kept);
    filterComments(text, [&out](char x) { out += x; });
    return out;
}

bool SingboxConfigRewriter::isLoopbackListen(const QString &address)
{
    // The qualifier is needed: the bare name would find this member first, and the function would
    // call itself without end.
    return platform::isLoopbackListen(address);
}

SingboxConfigRewriter::Result SingboxConfigRewriter::rewrite(const QByteArray &downloaded, const Settings &settings)
{
    // Comes before any scan or copy, so an oversized download costs no more than this comparison.
    // Exactly kMaxConfigBytes is still accepted.
    if (downloaded.size() > kMaxConfigBytes)
        return refused(QStringLiteral("config refused: the configuration is larger than %1 MiB")
                           .arg(kMaxConfigBytes / (1024 * 1024)));
    // Decoded once; the text and the parser's document go before anything is
    // copied, so a large configuration is held about twice at most (the
    // decoded tree, then the text written from it).
    QJsonObject config;
    {
        const QByteArray text = withoutComments(downloaded);
        // Measured on the stripped text, so brackets inside comments do not count, and before the
        // parser builds a tree from it.
        if (jsonNestsDeeperThan(text))
            return refused(QStringLiteral("decode config: json: nested deeper than %1 levels").arg(kMaxJsonDepth));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        // The offset counts bytes of the text without comments, so it can be smaller than the
        // position in the downloaded file.
        if (error.error != QJsonParseError::NoError)
            return refused(QStringLiteral("decode config: json: ") + error.errorString() +
                           QStringLiteral(" at offset ") + QString::number(error.offset));
        if (!document.isObject())
            return refused(QStringLiteral("decode config: json: the configuration is not an object"));
        config = document.object();
    }
    // First among the checks on content, because the later ones can only find keys that are
    // spelled exactly.
    if (const auto misspelled = findMisspelledKey(config, checkedKeys()))
        return refused(QStringLiteral("config refused: %1 is not spelled as the engine's own key").arg(*misspelled));
    if (auto wrong = findDisallowedPart(config))
        return refused(*wrong);
    // Looks at the provider's configuration before the steps below insert paths of their own.
    if (const auto place = findPlaceKey(config))
        return refused(refusal(*place, "names a file or a program"));
    // The three steps change config directly. If a later one refuses, the earlier edits vanish
    // with the local object.
    if (auto wrong = rewriteRoute(config, settings.workingPath))
        return refused(*wrong);
    if (auto wrong = rewriteExperimental(config, settings))
        return refused(*wrong);
    if (auto wrong = rewriteLog(config, settings.needsStartLine))
        return refused(*wrong);

    Result result;
    // The tags are taken in array order, which JSON arrays keep. An outbound without a tag is left
    // out, and repeated tags are all listed.
    for (const QJsonValue &outbound : config.value(QStringLiteral("outbounds")).toArray()) {
        const QString tag = outbound.toObject().value(QStringLiteral("tag")).toString();
        if (!tag.isEmpty())
            result.outboundOrder << tag;
    }
    // Written from the decoded tree, so comments and layout are gone and object keys come out in
    // Qt's sorted order, not the provider's.
    result.config = QJsonDocument(config).toJson(QJsonDocument::Compact);
    return result;
}

} // namespace orlix::platform
