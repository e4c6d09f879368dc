/*
 * Sends one request and copies the outcome into a plain Fetched value, which stays usable after
 * the reply object is gone.
 */
#include "support/http/http_fetch.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>

#include <memory>

namespace orlix::test {

QByteArray Fetched::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated; an absent one gives an empty array.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QCoro::Task<Fetched> fetch(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method, QByteArray body)
{
    // The reply is resumed from inside its own finished signal: never delete it there.
    const auto later = [](QNetworkReply *r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(network.sendCustomRequest(request, method, body), later);
    co_await reply.get();
    Fetched fetched;
    fetched.error = reply->error();
    // Copied only on error, so errorText stays empty after a success.
    if (fetched.error != QNetworkReply::NoError)
        fetched.errorText = reply->errorString();
    // Without a response the attribute is an invalid QVariant, which toInt() turns into 0.
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        fetched.headers.append({name, value});
    co_return fetched;
}

} // namespace orlix::test
