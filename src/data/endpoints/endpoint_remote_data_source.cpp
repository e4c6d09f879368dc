/*
 * Joins the network service, the recovery-code decoder and the manifest verifier for the catalogue
 * and the failover. Text from download or decodeRecoveryCode is still unverified; it becomes a
 * manifest only once the caller passes it to verify. The two network calls turn exceptions into an
 * empty or false result, while verify and decodeRecoveryCode let them reach the caller.
 */
#include "data/endpoints/endpoint_remote_data_source.h"

#include "data/endpoints/endpoint_api_service.h"
#include "data/endpoints/endpoint_recovery_code.h"
#include "shared/log/log.h"

namespace orlix {

namespace {
const QString kLogName = QStringLiteral("EndpointRepository");
}

// verifier_ is built from settings_, not from the moved-from parameter, so settings_ has to stay
// declared before verifier_ in the class.
EndpointRemoteDataSource::EndpointRemoteDataSource(std::shared_ptr<EndpointApiService> api, EndpointSettings settings,
                                                   const Clock &clock)
    : api_(std::move(api)), settings_(std::move(settings)), verifier_(settings_.trustedKeys, clock)
{
}

EndpointManifestData EndpointRemoteDataSource::verify(const QString &text, bool allowExpired) const
{
    return verifier_.verify(text, allowExpired);
}

QCoro::Task<std::optional<QString>> EndpointRemoteDataSource::download(QUrl uri)
{
    std::optional<QString> text;
    try {
        text = co_await api_->download(uri);
    } catch (const std::exception &error) {
        // The host only: a mirror address may carry a query nobody needs in a log.
        Log::d(QStringLiteral("Endpoint mirror %1 gave nothing: %2").arg(uri.host(), QString::fromUtf8(error.what())),
               kLogName);
    } catch (...) {
        Log::d(QStringLiteral("Endpoint mirror %1 gave nothing").arg(uri.host()), kLogName);
    }
    co_return text;
}

QCoro::Task<bool> EndpointRemoteDataSource::ping(QString base, CancelToken cancelToken)
{
    bool passed = false;
    try {
        const HttpResponse response = co_await api_->ping(std::move(base), std::move(cancelToken));
        const Json *body = response.json();
        // Status 200 alone isn't enough: a captive portal may answer 200 with a page of its own,
        // which has no matching "service".
        if (response.statusCode == 200 && body && body->is_object()) {
            const auto service = body->find("service");
            passed = service != body->end() && service->is_string() && jsonString(*service) == settings_.serviceId;
        }
    } catch (...) {
        passed = false;
    }
    co_return passed;
}

QString EndpointRemoteDataSource::decodeRecoveryCode(const QString &code) const
{
    return decodeEndpointRecoveryCode(code);
}

} // namespace orlix
