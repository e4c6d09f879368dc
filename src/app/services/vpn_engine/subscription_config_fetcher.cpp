#include "app/services/vpn_engine/subscription_config_fetcher.h"

#include "app/services/vpn_engine/subscription_address_mask.h"
#include "shared/events/app_event_bus.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/state_error.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/net/network_reply.h"
#include "shared/net/user_info.h"

#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace orlix {

namespace {

const QString kEventName = QStringLiteral("GET [vpn_config]");

// Codes 201-499 are answers with an HTTP error status, not failed exchanges.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError;
}

QString errorName(QNetworkReply::NetworkError error)
{
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QString::number(error);
}

// The failure as the error types name it, and its class for the timing event.
std::pair<std::exception_ptr, QString> classify(QNetworkReply::NetworkError error)
{
    const QString message = QStringLiteral("The subscription download failed: ") + errorName(error);
    if (classifyReplyError(error) == ReplyFailure::tls)
        return {std::make_exception_ptr(TlsError(message)), QStringLiteral("other")};
    // Socket, proxy, protocol and every other failure of the client.
    return {std::make_exception_ptr(NetworkIoError(message)), QStringLiteral("network")};
}

// The body in the character set the reply names; UTF-8 when it names none
// that we can decode.
QString decodeBody(const QByteArray &body, const QString &contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(contentType);
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

SubscriptionConfigFetcher::SubscriptionConfigFetcher(AppEventBus &bus, Scheduler &scheduler, const Clock &clock)
    : bus_(bus), scheduler_(scheduler), clock_(clock)
{
}

SubscriptionConfigFetcher::~SubscriptionConfigFetcher() = default;

QNetworkAccessManager &SubscriptionConfigFetcher::network()
{
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

void SubscriptionConfigFetcher::report(qint64 startedAt, std::optional<int> status, std::optional<QString> error)
{
    // Timing is a diagnostic: it never fails the download.
    try {
        bus_.emit(HttpAppEvent{kEventName, clock_.nowMs() - startedAt, status, std::move(error)});
    } catch (...) {
    }
}

QCoro::Task<QString> SubscriptionConfigFetcher::fetch(QString subUrl)
{
    const QUrl url(subUrl, QUrl::StrictMode);
    if (!url.isValid())
        throw FormatError(QStringLiteral("Некорректный subUrl: ") + maskSubscriptionAddress(subUrl));

    const qint64 startedAt = clock_.nowMs();
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty() ||
        carriesUserInfo(url)) {
        report(startedAt, std::nullopt, QStringLiteral("other"));
        throw ArgumentError(QStringLiteral("Unsupported subscription address: ") + maskSubscriptionAddress(subUrl));
    }

    QNetworkRequest request(url);
    // Redirects as a plain GET follows them, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    OwnedReply reply(network().get(request));

    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QPointer<QNetworkReply> watched(reply.get());
    TimerHandle deadline = scheduler_.singleShot(kTimeout, [watched, timedOut] {
        if (watched && watched->isRunning()) {
            *timedOut = true;
            watched->abort();
        }
    });
    // The body is refused as soon as it passes the cap, not once it is all here.
    auto refuseIfTooLarge = [watched, tooLarge] {
        if (!watched || !watched->isRunning())
            return;
        const int status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 announced = watched->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const bool answer = status >= 200 && status <= 299;
        if (watched->bytesAvailable() > kMaxBodyBytes || (answer && announced > kMaxBodyBytes)) {
            *tooLarge = true;
            watched->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), refuseIfTooLarge);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), refuseIfTooLarge);
    co_await reply.get();
    deadline.cancel();

    if (*timedOut) {
        report(startedAt, std::nullopt, QStringLiteral("timeout"));
        throw TimeoutException("The subscription download timed out after 20s");
    }
    if (*tooLarge) {
        report(startedAt, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QStringLiteral("other"));
        throw FormatError(
            QStringLiteral("The subscription configuration is larger than %1 MiB").arg(kMaxBodyBytes / (1024 * 1024)));
    }
    const std::optional<int> answered = replyStatus(*reply);
    const QNetworkReply::NetworkError error = reply->error();
    if (!answered || (error != QNetworkReply::NoError && !isHttpStatusError(error))) {
        auto [failure, failureClass] = classify(error);
        report(startedAt, std::nullopt, failureClass);
        std::rethrow_exception(failure);
    }

    const int status = *answered;
    const bool success = status >= 200 && status <= 299;
    report(startedAt, status, success ? std::nullopt : std::optional<QString>(QStringLiteral("http_error")));
    if (!success)
        throw StateError(QStringLiteral("Не удалось загрузить конфиг подписки: HTTP ") + QString::number(status));
    co_return decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
}

} // namespace orlix
