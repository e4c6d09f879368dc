#include "data/client/http/network_transport.h"

#include "data/client/http/http_headers.h"
#include "data/client/http/http_request_error.h"
#include "shared/async/scheduler.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/net/network_reply.h"
#include "shared/net/user_info.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>
#include <stdexcept>

namespace orlix {

namespace {

// Shared between the reply's signal handlers and the timers; whatever fires
// after the transfer ended finds the reply gone and does nothing.
struct Transfer {
    QPointer<QNetworkReply> reply;
    Scheduler *scheduler = nullptr;
    std::optional<HttpErrorType> abortedAs;
    std::exception_ptr abortCause;
    QString abortMessage;
    TimerHandle connectTimer;
    TimerHandle sendTimer;
    TimerHandle receiveTimer;
    TimerHandle deadlineTimer;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> replyDeadline;
    bool connected = false;

    void abort(HttpErrorType type, QString message, std::exception_ptr cause = {})
    {
        if (abortedAs || !reply)
            return;
        abortedAs = type;
        abortMessage = std::move(message);
        abortCause = std::move(cause);
        reply->abort();
    }

    void markConnected()
    {
        if (connected)
            return;
        connected = true;
        connectTimer.cancel();
    }

    // Called for every chunk of the reply: the running timer is moved on
    // rather than replaced.
    void restartReceiveTimer(const std::shared_ptr<Transfer> &self)
    {
        if (!receiveTimeout || receiveTimeout->count() <= 0) {
            receiveTimer.cancel();
            return;
        }
        if (receiveTimer.restart())
            return;
        std::weak_ptr<Transfer> weak = self;
        receiveTimer = scheduler->singleShot(*receiveTimeout, [weak] {
            if (auto transfer = weak.lock())
                transfer->abort(HttpErrorType::receiveTimeout, QStringLiteral("no reply in time"));
        });
    }

    // Started by the reply's second chunk: from then on the reply as a whole
    // has its deadline, however it trickles. Before it, the connect and
    // receive time-outs bound the wait; a reply that comes in one chunk (most
    // do) never needs the timer.
    void startDeadline(const std::shared_ptr<Transfer> &self)
    {
        if (!replyDeadline || replyDeadline->count() <= 0)
            return;
        std::weak_ptr<Transfer> weak = self;
        deadlineTimer = scheduler->singleShot(*replyDeadline, [weak] {
            if (auto transfer = weak.lock())
                transfer->abort(HttpErrorType::receiveTimeout, QStringLiteral("the reply did not end in time"));
        });
    }

    void stopTimers()
    {
        connectTimer.cancel();
        sendTimer.cancel();
        receiveTimer.cancel();
        deadlineTimer.cancel();
    }

    int chunks = 0;
};

// A reply beyond the limits is not the backend's answer: it is refused as an
// invalid reply, the way a record of the wrong shape is.
RemoteException invalidReply(const QString &why)
{
    return RemoteException(RemoteExceptionKind::invalidResponse, std::nullopt, std::nullopt,
                           ErrorObject::fromText(why));
}

QString tooLargeMessage(qint64 maxBytes)
{
    return QStringLiteral("the reply is larger than %1 bytes").arg(maxBytes);
}

bool isJsonContentType(const QString &contentType)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type == u"application/json" || type.endsWith(QLatin1String("+json")) || type == u"text/json";
}

QByteArray encodeBody(const RequestBody &body)
{
    if (const auto *json = std::get_if<Json>(&body))
        return QByteArray::fromStdString(json->dump());
    if (const auto *bytes = std::get_if<QByteArray>(&body))
        return *bytes;
    return {};
}

ResponseBody decodeBody(const QByteArray &bytes, const QString &contentType, ResponseType type, bool success)
{
    if (type == ResponseType::bytes)
        return bytes.isEmpty() ? ResponseBody{} : ResponseBody{bytes};
    // An empty reply has no body, whatever its content type claims.
    if (bytes.isEmpty())
        return {};
    if (type == ResponseType::json && isJsonContentType(contentType)) {
        auto parsed = parseJson(bytes);
        if (parsed)
            return std::move(*parsed);
        // A failed call keeps its text, which still says more than nothing.
        if (success && jsonNestsDeeperThan(bytes))
            throw invalidReply(parsed.error());
        if (success)
            throw FormatError(QStringLiteral("the reply is not valid JSON"));
    }
    return QString::fromUtf8(bytes);
}

HttpErrorType errorTypeOf(QNetworkReply::NetworkError error)
{
    switch (classifyReplyError(error)) {
    case ReplyFailure::tls:
        return HttpErrorType::badCertificate;
    case ReplyFailure::connection:
        return HttpErrorType::connectionError;
    case ReplyFailure::timeout:
        return HttpErrorType::receiveTimeout;
    case ReplyFailure::cancelled:
        return HttpErrorType::cancel;
    case ReplyFailure::other:
        break;
    }
    return HttpErrorType::unknown;
}

std::exception_ptr causeOf(HttpErrorType type, const QString &message)
{
    switch (type) {
    case HttpErrorType::badCertificate:
        return std::make_exception_ptr(TlsError(message));
    case HttpErrorType::connectionError:
    case HttpErrorType::unknown:
        return std::make_exception_ptr(NetworkIoError(message));
    default:
        return {};
    }
}

} // namespace

QCoro::Task<HttpResponse> performRequest(QNetworkAccessManager &network, Scheduler &scheduler, RequestOptions options)
{
    const QUrl url = options.uri();
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty() ||
        carriesUserInfo(url)) {
        throw HttpRequestError(HttpErrorType::unknown, options, std::nullopt,
                               std::make_exception_ptr(std::invalid_argument("invalid request address")),
                               QStringLiteral("invalid request address"));
    }
    if (options.cancelToken && options.cancelToken->isCancelled())
        throw HttpRequestError(HttpErrorType::cancel, options, std::nullopt, {}, QStringLiteral("cancelled"));

    for (const auto &[name, value] : options.headers.entries()) {
        if (!isSafeHeaderText(name) || !isSafeHeaderText(value)) {
            throw HttpRequestError(HttpErrorType::unknown, options, std::nullopt,
                                   std::make_exception_ptr(std::invalid_argument("control character in a header")),
                                   QStringLiteral("control character in a request header"));
        }
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (options.priority == RequestPriority::low)
        request.setPriority(QNetworkRequest::LowPriority);
    for (const auto &[name, value] : options.headers.entries())
        request.setRawHeader(name.toUtf8(), value.toUtf8());

    const QByteArray body = encodeBody(options.body);
    QNetworkReply *raw = nullptr;
    if (!body.isEmpty()) {
        raw = network.sendCustomRequest(request, options.method.toLatin1(), body);
    } else if (options.method == u"GET") {
        raw = network.get(request);
    } else {
        // Without a device: with an empty upload device Qt never signals
        // requestSent, and the receive time-out would never start.
        request.setRawHeader("Content-Length", "0");
        raw = network.sendCustomRequest(request, options.method.toLatin1());
    }
    OwnedReply reply(raw);
    const qint64 maxBytes = options.maxResponseBytes.value_or(-1);
    // Qt's network thread otherwise reads the whole reply as fast as it comes
    // and queues it for this thread, far past the cap before the check below
    // sees it. Bounded, it stops reading once the buffer is full; the margin
    // past the cap makes sure it is full only past the cap (at exactly the
    // cap it stalled, and the reply hung until its time-out).
    constexpr qint64 kReadMargin = 1024 * 1024;
    if (maxBytes >= 0)
        raw->setReadBufferSize(maxBytes + kReadMargin);

    auto transfer = std::make_shared<Transfer>();
    transfer->reply = raw;
    transfer->scheduler = &scheduler;
    transfer->receiveTimeout = options.receiveTimeout;
    transfer->replyDeadline = options.replyDeadline ? options.replyDeadline : options.receiveTimeout;
    std::weak_ptr<Transfer> weak = transfer;

    if (options.connectTimeout && options.connectTimeout->count() > 0) {
        transfer->connectTimer = scheduler.singleShot(*options.connectTimeout, [weak] {
            if (auto t = weak.lock())
                t->abort(HttpErrorType::connectionTimeout, QStringLiteral("no connection in time"));
        });
    }
    const auto sendTimeout = options.sendTimeout;
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [weak, sendTimeout](qint64 sent, qint64) {
        auto t = weak.lock();
        if (!t || sent <= 0 || t->sendTimer.isActive() || !sendTimeout || sendTimeout->count() <= 0)
            return;
        t->markConnected();
        t->sendTimer = t->scheduler->singleShot(*sendTimeout, [weak] {
            if (auto inner = weak.lock())
                inner->abort(HttpErrorType::sendTimeout, QStringLiteral("request not sent in time"));
        });
    });
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [weak] {
        if (auto t = weak.lock()) {
            t->markConnected();
            t->sendTimer.cancel();
            t->restartReceiveTimer(t);
        }
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [weak] {
        if (auto t = weak.lock()) {
            t->markConnected();
            t->sendTimer.cancel();
            t->restartReceiveTimer(t);
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [weak, maxBytes] {
        auto t = weak.lock();
        if (!t || !t->reply)
            return;
        // Nothing is read before the end, so what is buffered is what came.
        // Checked on every chunk: the progress signal is throttled, and with
        // the buffer full no further one would come.
        if (maxBytes >= 0 && t->reply->bytesAvailable() > maxBytes) {
            t->abort(HttpErrorType::unknown, tooLargeMessage(maxBytes),
                     std::make_exception_ptr(invalidReply(tooLargeMessage(maxBytes))));
            return;
        }
        t->markConnected();
        t->sendTimer.cancel();
        t->restartReceiveTimer(t);
        if (++t->chunks == 2)
            t->startDeadline(t);
    });
    if (maxBytes >= 0) {
        // An announced length over the cap is refused before its body.
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [weak, maxBytes](qint64 received, qint64 total) {
            if (received > maxBytes || total > maxBytes) {
                if (auto t = weak.lock())
                    t->abort(HttpErrorType::unknown, tooLargeMessage(maxBytes),
                             std::make_exception_ptr(invalidReply(tooLargeMessage(maxBytes))));
            }
        });
    }
    size_t cancelSubscription = 0;
    if (options.cancelToken) {
        cancelSubscription = options.cancelToken->subscribe([weak] {
            if (auto t = weak.lock())
                t->abort(HttpErrorType::cancel, QStringLiteral("cancelled"));
        });
    }

    // Resumed within the reply's finished signal (the reply itself goes with
    // deleteLater): waiting through a queued signal would cost every request
    // another turn of the event loop before its caller hears of it.
    if (!raw->isFinished())
        co_await raw;
    transfer->stopTimers();
    if (options.cancelToken)
        options.cancelToken->unsubscribe(cancelSubscription);

    if (transfer->abortedAs)
        throw HttpRequestError(*transfer->abortedAs, options, std::nullopt, transfer->abortCause,
                               transfer->abortMessage);

    const std::optional<int> status = replyStatus(*raw);
    if (!status) {
        const HttpErrorType type = errorTypeOf(raw->error());
        const QString message = raw->errorString();
        throw HttpRequestError(type, options, std::nullopt, causeOf(type, message), message);
    }

    HttpResponse response;
    response.statusCode = *status;
    response.statusMessage = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    for (const auto &[name, value] : raw->rawHeaderPairs())
        response.headers.set(QString::fromUtf8(name), QString::fromUtf8(value));
    const bool success = response.statusCode >= 200 && response.statusCode <= 299;
    try {
        response.body =
            decodeBody(raw->readAll(), response.headers.get(QStringLiteral("content-type")).value_or(QString()),
                       options.responseType, success);
    } catch (const FormatError &error) {
        throw HttpRequestError(HttpErrorType::unknown, options, std::nullopt, std::current_exception(),
                               QString::fromUtf8(error.what()));
    } catch (const RemoteException &error) {
        throw HttpRequestError(HttpErrorType::unknown, options, std::nullopt, std::current_exception(),
                               error.rootException() ? error.rootException()->text : QString());
    }
    response.requestOptions = std::move(options);
    co_return response;
}

} // namespace orlix
