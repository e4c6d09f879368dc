/*
 * Sends requests to the engine's control API on the local machine and waits for the answers in a
 * coroutine. send() and sendWithoutSecret() build a request from the stored endpoint and pass it
 * to exchange(), which lists the reply in inFlight_ while it waits, so that abortAll() can end it.
 * setEndpoint() has to come first, as the port starts at 0.
 */
#include "platform/linux/engine/control_api_client.h"

#include "shared/net/network_reply.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QUrl>

#include <utility>

namespace orlix::platform {

void ControlApiClient::setEndpoint(quint16 port, QByteArray secret)
{
    port_ = port;
    secret_ = std::move(secret);
}

QNetworkRequest ControlApiClient::requestFor(const QString &pathAndQuery, bool withSecret) const
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_) + pathAndQuery));
    if (withSecret)
        request.setRawHeader("Authorization", "Bearer " + secret_);
    // A redirect is handed back as the answer and not followed, so the secret goes to no other
    // address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<ControlApiReply> ControlApiClient::send(QByteArray verb, QString pathAndQuery, QByteArray body,
                                                    std::chrono::milliseconds timeout)
{
    return exchange(requestFor(pathAndQuery), std::move(verb), std::move(body), timeout);
}

QCoro::Task<ControlApiReply> ControlApiClient::sendWithoutSecret(QString pathAndQuery,
                                                                 std::chrono::milliseconds timeout)
{
    return exchange(requestFor(pathAndQuery, false), QByteArrayLiteral("GET"), {}, timeout);
}

void ControlApiClient::abortAll()
{
    // Emptied before the loop: abort() can resume exchange(), which changes inFlight_ itself. A
    // QPointer is null by then if its reply is gone.
    const QList<QPointer<QNetworkReply>> running = std::exchange(inFlight_, {});
    for (const QPointer<QNetworkReply> &reply : running) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<ControlApiReply> ControlApiClient::exchange(QNetworkRequest request, QByteArray verb, QByteArray body,
                                                        std::chrono::milliseconds timeout)
{
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    OwnedReply reply(network_.sendCustomRequest(request, verb, body));
    inFlight_.removeAll(nullptr);
    inFlight_.append(reply.get());
    co_await reply.get();
    inFlight_.removeAll(reply.get());
    ControlApiReply answer;
    if (const std::optional<int> status = replyStatus(*reply)) {
        answer.status = *status;
        answer.body = reply->readAll();
    } else {
        answer.failure = reply->errorString();
    }
    co_return answer;
}

QNetworkReply *ControlApiClient::openStream(const QString &path)
{
    QNetworkRequest request = requestFor(path);
    // 0 switches the transfer timeout off, as a stream may be silent for long. The reply is not in
    // inFlight_, so abortAll() does not end it; that is left to the caller.
    request.setTransferTimeout(0);
    return network_.get(request);
}

} // namespace orlix::platform
