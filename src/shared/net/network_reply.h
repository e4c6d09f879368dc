#pragma once

// What every HTTP caller of the tree does with a QNetworkReply: owns it until
// its queued signals have drained, reads whether an HTTP answer came, and
// sorts Qt's failures into the few kinds the callers tell apart. Header only:
// the engine's control-API client in platform/linux uses it and links no
// library of src/.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

#include <memory>
#include <optional>

namespace orlix {

// deleteLater, not delete: the reply may still have queued signals in flight
// when its owner lets go of it.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

using OwnedReply = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// The HTTP status of a finished reply; none when no HTTP answer came.
inline std::optional<int> replyStatus(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

enum class ReplyFailure { tls, connection, timeout, cancelled, other };

// The kind of a failure without an HTTP answer.
inline ReplyFailure classifyReplyError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return ReplyFailure::tls;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return ReplyFailure::connection;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return ReplyFailure::timeout;
    case QNetworkReply::OperationCanceledError:
        return ReplyFailure::cancelled;
    default:
        return ReplyFailure::other;
    }
}

} // namespace orlix
