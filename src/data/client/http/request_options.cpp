/*
 * Joins base, path and query parameters into one address, and keeps the last result beside its
 * inputs.
 */
#include "data/client/http/request_options.h"

namespace orlix {

namespace {

bool isAbsoluteAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

QUrl RequestOptions::uri() const
{
    // Compared by value on every call, so changing any of the three fields is enough to have the
    // address worked out again; no one has to reset the entry.
    if (const auto known = workedOut_;
        known && known->baseUrl == baseUrl && known->path == path && known->queryParameters == queryParameters)
        return known->uri;
    QString address = isAbsoluteAddress(path) ? path : baseUrl + path;
    QByteArray encoded = address.toUtf8();
    if (!queryParameters.isEmpty()) {
        QByteArray query;
        for (const auto &[key, value] : queryParameters) {
            if (!query.isEmpty())
                query += '&';
            // Everything but the unreserved characters is escaped, "+" included,
            // so a server never reads a plus sign as a blank.
            query += QUrl::toPercentEncoding(key);
            if (value)
                query += '=' + QUrl::toPercentEncoding(*value);
        }
        // A path that brings its own query is extended: `/a?x=1` with `y` = `2` gives
        // `/a?x=1&y=2`, while `/a` gives `/a?y=2`.
        encoded += (encoded.contains('?') ? '&' : '?') + query;
    }
    QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    workedOut_ = std::make_shared<const WorkedOutUri>(WorkedOutUri{baseUrl, path, queryParameters, url});
    return url;
}

} // namespace orlix
