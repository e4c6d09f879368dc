/*
 * Renders requests, replies and failures as text for the log and passes each on unchanged. Bodies
 * that are JSON have their credentials masked while still a tree, and are then dumped and cut to
 * the size limit. The static block builders do not look at the log switch; the three handlers test
 * it before calling them, so no text is built while logging is off.
 */
#include "data/middleware/pretty_log_interceptor.h"

#include "data/client/errors/credential_mask.h"
#include "shared/log/log.h"
#include "shared/utils/secret_mask.h"

#include <QRegularExpression>
#include <QStringList>

namespace orlix {

namespace {

QString logName()
{
    return QStringLiteral("HTTP");
}

// Counts UTF-16 units: a text of 5000 keeps its first 4096 and ends with "(904 more characters)".
QString boundedText(const QString &text)
{
    if (text.size() <= PrettyLogInterceptor::kMaxBodyCharacters)
        return text;
    return text.left(PrettyLogInterceptor::kMaxBodyCharacters) +
           QStringLiteral(" … (%1 more characters)").arg(text.size() - PrettyLogInterceptor::kMaxBodyCharacters);
}

// Indented only when short: indentation grows with the nesting, and a body
// of a few kilobytes printed indented can take hundreds of megabytes.
QString pretty(const Json &value)
{
    // Masking comes before the dump and the cut because it needs whole JSON, which a shortened
    // text no longer is.
    const Json masked = maskCredentials(value);
    // An indent of -1 gives a single line. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default handler would throw out of the logging call.
    const std::string compact = masked.dump(-1, ' ', false, Json::error_handler_t::replace);
    // This size is in UTF-8 bytes, while boundedText counts UTF-16 units. A body of 3000 Cyrillic
    // letters takes about 6000 bytes, so it is printed compact but not cut.
    if (qsizetype(compact.size()) > PrettyLogInterceptor::kMaxBodyCharacters)
        return boundedText(QString::fromStdString(compact));
    // Indentation can push a body over the limit although its compact form fits, hence the second
    // bound.
    return boundedText(QString::fromStdString(masked.dump(2, ' ', false, Json::error_handler_t::replace)));
}

// Parsed first, so that JSON held as text gets the same masking and layout as a Json body.
QString prettyText(const QString &text)
{
    const auto parsed = parseJson(text.toUtf8());
    return parsed ? pretty(*parsed) : boundedText(text);
}

QString prettyBody(const RequestBody &body)
{
    if (const auto *json = std::get_if<Json>(&body))
        return pretty(*json);
    if (const auto *bytes = std::get_if<QByteArray>(&body))
        return prettyText(QString::fromUtf8(*bytes));
    return QStringLiteral("null");
}

QString prettyBody(const ResponseBody &body)
{
    if (const auto *json = std::get_if<Json>(&body))
        return pretty(*json);
    if (const auto *text = std::get_if<QString>(&body))
        return prettyText(*text);
    // A reply's raw bytes are shown by their count only, unlike a request's bytes, which are
    // decoded as UTF-8 and printed.
    if (const auto *bytes = std::get_if<QByteArray>(&body))
        return QStringLiteral("<%1 bytes>").arg(bytes->size());
    return QStringLiteral("null");
}

QString queryText(const QList<QueryParameter> &query)
{
    QStringList parts;
    // A parameter without a value prints as null whatever its name is; masking applies only when
    // there is a value to hide.
    for (const auto &[key, value] : query)
        parts << key + QStringLiteral(": ") +
                     (value && isCredentialName(key) ? maskSecret(*value) : value.value_or(QStringLiteral("null")));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Strips blanks at the end of each line, not only at the end of the block: MultilineOption lets $
// match before every newline.
QString joinTrimmed(const QStringList &lines)
{
    // Never destroyed: a request may be logged while the process exits.
    static const QRegularExpression &trailingBlanks =
        *new QRegularExpression(QStringLiteral("[ \\t]+$"), QRegularExpression::MultilineOption);
    QString text = lines.join(QLatin1Char('\n'));
    return text.remove(trailingBlanks);
}

} // namespace

QString PrettyLogInterceptor::requestBlock(const RequestOptions &options)
{
    QStringList lines;
    lines << QStringLiteral("→ [") + options.method + QStringLiteral("] ") + maskUrl(options.uri())
          << QStringLiteral("  headers: ") + maskedHeadersText(options.headers);
    if (!options.queryParameters.isEmpty())
        lines << QStringLiteral("  query: ") + queryText(options.queryParameters);
    if (options.hasBody())
        lines << QStringLiteral("  body: ") + prettyBody(options.body);
    return joinTrimmed(lines);
}

// Leaves out the body and headers, so a successful reply takes one short line; errorBlock is the
// one that prints a reply's body.
QString PrettyLogInterceptor::responseLine(const HttpResponse &response)
{
    return QStringLiteral("← [%1] ").arg(response.statusCode) + response.requestOptions.method + QLatin1Char(' ') +
           response.requestOptions.path;
}

QString PrettyLogInterceptor::errorBlock(const HttpRequestError &error)
{
    const auto &response = error.response();
    QStringList lines;
    // Without a reply the status shows as a dash, as in "✗ [-] GET", and an empty message is
    // replaced by the name of the error type.
    lines << QStringLiteral("✗ [") + (response ? QString::number(response->statusCode) : QStringLiteral("-")) +
                 QStringLiteral("] ") + error.requestOptions().method + QLatin1Char(' ') +
                 maskUrl(error.requestOptions().uri())
          << QStringLiteral("  message: ") +
                 (error.message().isEmpty() ? httpErrorTypeName(error.type()) : error.message());
    if (response && response->hasBody())
        lines << QStringLiteral("  response: ") + prettyBody(response->body);
    return joinTrimmed(lines);
}

QCoro::Task<RequestStep> PrettyLogInterceptor::onRequest(RequestOptions options)
{
    if (Log::enabled())
        Log::d(requestBlock(options), logName());
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> PrettyLogInterceptor::onResponse(HttpResponse response)
{
    if (Log::enabled())
        Log::d(responseLine(response), logName());
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> PrettyLogInterceptor::onError(HttpRequestError error)
{
    if (Log::enabled())
        Log::e(errorBlock(error), logName(), std::nullopt, std::nullopt, false);
    co_return ErrorStep::next(std::move(error));
}

} // namespace orlix
