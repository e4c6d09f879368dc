#include "platform/linux/engine/control_api_client.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

namespace orlix::platform {

namespace {
struct DeleteLater {
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
} // namespace

void ControlApiClient::setEndpoint(quint16 port, QByteArray secret)
{
    port_ = port;
    secret_ = std::move(secret);
}

QNetworkRequest ControlApiClient::requestFor(const QString &pathAndQuery) const
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_) + pathAndQuery));
    request.setRawHeader("Authorization", "Bearer " + secret_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<ControlApiReply> ControlApiClient::send(QByteArray verb, QString pathAndQuery, QByteArray body,
                                                    std::chrono::milliseconds timeout)
{
    QNetworkRequest request = requestFor(pathAndQuery);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network_.sendCustomRequest(request, verb, body));
    co_await reply.get();
    ControlApiReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else {
        answer.failure = reply->errorString();
    }
    co_return answer;
}

QNetworkReply *ControlApiClient::openStream(const QString &path)
{
    QNetworkRequest request = requestFor(path);
    request.setTransferTimeout(0);
    return network_.get(request);
}

} // namespace orlix::platform
